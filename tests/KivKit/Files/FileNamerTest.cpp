/*
 * Checks how file names are built from a template and how typed names are cleaned, mostly through
 * tables of input and expected output. Expansion fills in date, application, window title and
 * counter, while cleaning returns no value when nothing usable is left. Both end in a cut by UTF-8
 * bytes, which must fall between whole characters as a reader sees them. The helpers judge such
 * cuts with Qt's grapheme boundaries, and the long results are also created as real files, with a
 * suffix added.
 */
#include "KivKit/Files/FileNamer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

const QString defaultTemplate = QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}");

// Month, day, hour, minute and second are all single digits and all but one pair differ, so
// missing zero padding or most swapped tokens show up in the result.
QDateTime localDate()
{
    return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3));
}

ShotContext contextWith(std::optional<QString> app, std::optional<QString> window)
{
    ShotContext context;
    context.appName = std::move(app);
    context.windowTitle = std::move(window);
    return context;
}

int graphemeCount(const QString& text)
{
    // The finder starts at position 0 and reports each later boundary, the end included, then -1.
    // So "ab" counts 2, a letter with its combining marks 1 and an empty text 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// "ệ" written as e + combining dot below + combining circumflex: one character, five UTF-8 bytes.
const QString decomposedE = QStringLiteral("e\u0323\u0302");
// "Ảnh chụp" with every mark as a separate combining character.
const QString decomposedWords = QStringLiteral("A\u0309nh chu\u0323p ");

// True when the cut is a prefix of the whole text and ends between two characters. For the
// three-unit "ệ" above, lengths 0 and 3 pass, while 1 and 2 would strip marks from the letter. The
// boundary is looked up in the whole text, because the end of the cut text alone would always look
// like one.
bool endsOnWholeCharacter(const QString& cut, const QString& whole)
{
    if (!whole.startsWith(cut))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    finder.setPosition(cut.size());
    return finder.isAtBoundary();
}

} // namespace

TEST(FileNamerName, ExpandsTemplates)
{
    struct Row {
        const char* label;
        QString nameTemplate;
        ShotContext context;
        qint64 counter;
        QString expected;
    };
    const QString title80 = QString(80, u'w');
    // "é" as e + combining acute: 60 of them (180 bytes) stay below the byte limit.
    const QString acute = QStringLiteral("e\u0301");
    // The rows also fix the order of replacement. Dates are filled in before the application name,
    // so "A{yyyy}" inside that name stays, and the counter after it, so "X{n}" becomes "X7". A
    // missing window title expands to nothing, and a name with nothing left becomes "Shot".
    const Row rows[] = {
        { "default template", defaultTemplate, {}, 1, QStringLiteral("Shot 2026-03-04 09.05.03") },
        { "every date token twice", QStringLiteral("{ss}{mm}{HH}{dd}{MM}{yyyy}{yyyy}"), {}, 1,
            QStringLiteral("030509040320262026") },
        { "empty template", QString(), {}, 1, QStringLiteral("Shot") },
        { "spaces only", QStringLiteral("   "), {}, 1, QStringLiteral("Shot") },
        { "spaces and tabs around", QStringLiteral(" \t x \t"), {}, 1, QStringLiteral("x") },
        { "no application name", QStringLiteral("{app}"), {}, 1, QStringLiteral("Shot") },
        { "application and counter", QStringLiteral("{app} #{n}"), contextWith(QStringLiteral("Files"), {}),
            42, QStringLiteral("Files #42") },
        { "negative counter", QStringLiteral("{n}"), {}, -3, QStringLiteral("-3") },
        { "counter token inside the application name", QStringLiteral("{app}"),
            contextWith(QStringLiteral("X{n}"), {}), 7, QStringLiteral("X7") },
        { "date token inside the application name stays", QStringLiteral("{app}"),
            contextWith(QStringLiteral("A{yyyy}"), {}), 7, QStringLiteral("A{yyyy}") },
        { "tokens are case-sensitive", QStringLiteral("{YYYY} {App} {N}"), {}, 1,
            QStringLiteral("{YYYY} {App} {N}") },
        { "forbidden characters become dashes", QStringLiteral("a//b"), {}, 1, QStringLiteral("a--b") },
        { "all twelve forbidden characters", QStringLiteral("/:\\?%*|\"<>\n\r"), {}, 1, QString(12, u'-') },
        // A NUL ends a name on the system side: the rest, extension included, would be lost.
        { "a NUL in the template becomes a dash", QStringLiteral("a\u0000b"), {}, 1, QStringLiteral("a-b") },
        { "slash in the window title", QStringLiteral("{window}"),
            contextWith({}, QStringLiteral("src/main.cpp")), 1, QStringLiteral("src-main.cpp") },
        { "window title cut to 60 characters", QStringLiteral("{window}"), contextWith({}, title80), 1,
            title80.left(60) },
        { "window title cut to 60 combined characters", QStringLiteral("{window}"),
            contextWith({}, acute.repeated(80)), 1, acute.repeated(60) },
        { "no window title", QStringLiteral("[{window}]"), {}, 1, QStringLiteral("[]") },
        { "control characters of a window title are dropped", QStringLiteral("{window}"),
            contextWith({}, QStringLiteral("a\u0007b\tc\u202Ed\u0000e")), 1, QStringLiteral("abcde") },
        { "line breaks of a window title become dashes", QStringLiteral("{window}"),
            contextWith({}, QStringLiteral("one\r\ntwo")), 1, QStringLiteral("one--two") },
        { "control characters of an application name are dropped", QStringLiteral("{app}"),
            contextWith(QStringLiteral("\u001BApp\u007F"), {}), 1, QStringLiteral("App") },
        // A name that starts with a dot would be a hidden file the user cannot find.
        { "leading dots of an expanded name are dropped", QStringLiteral("{window}"),
            contextWith({}, QStringLiteral("..env - Code")), 1, QStringLiteral("env - Code") },
        { "a name of dots only", QStringLiteral("{window}"), contextWith({}, QStringLiteral("..")), 1,
            QStringLiteral("Shot") },
        { "inner dots stay", QStringLiteral("{app}.{window}"),
            contextWith(QStringLiteral("a"), QStringLiteral("b")), 1, QStringLiteral("a.b") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(FileNamer::name(row.nameTemplate, localDate(), row.context, row.counter), row.expected);
    }
}

TEST(FileNamerName, FormatsTheDateInLocalTime)
{
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Asia/Ho_Chi_Minh");
    // The C library reads TZ again only when told to, so this call is needed after the change and
    // once more after the restore.
    tzset();
    // Ho Chi Minh City is seven hours ahead of UTC, so 02:05:03 must come out as 09.05.03.
    const QDateTime utc(QDate(2026, 3, 4), QTime(2, 5, 3), Qt::UTC);
    const QString name = FileNamer::name(defaultTemplate, utc, {}, 1);
    // A null value means the variable was not set at all, which differs from set but empty. The
    // old zone is restored before the check, so a failure cannot leak this zone into other tests.
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
    EXPECT_EQ(name, QStringLiteral("Shot 2026-03-04 09.05.03"));
}

TEST(FileNamerName, LongNamesFitLinuxFileNames)
{
    // One repeat of the words is 13 bytes in UTF-8, so 60 of them make 780, far above the limit.
    const QString longApp = decomposedWords.repeated(60);
    const QString longTitle = decomposedE.repeated(80);
    struct Row {
        const char* label;
        QString nameTemplate;
        ShotContext context;
        // The name as it would be without the byte cut. The window title in it already has only 60
        // characters, because that limit is applied first.
        QString uncut;
    };
    const Row rows[] = {
        { "long application name", QStringLiteral("{app}"), contextWith(longApp, {}), longApp },
        { "application and window", QStringLiteral("{app} {window} {app}"), contextWith(longApp, longTitle),
            longApp + u' ' + decomposedE.repeated(60) + u' ' + longApp },
        { "long template", decomposedWords.repeated(40) + QStringLiteral("{n}"), {},
            decomposedWords.repeated(40) + u'7' },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const QString name = FileNamer::name(row.nameTemplate, localDate(), row.context, 7);
        EXPECT_LE(name.toUtf8().size(), FileNamer::maxNameBytes);
        // The cut must not waste room either. With 230 bytes, 17 repeats take 221 and "Ảnh ch" 8
        // more; the three bytes of "ụ" no longer fit, so the name ends at 229.
        EXPECT_GT(name.toUtf8().size(), FileNamer::maxNameBytes - 10);
        EXPECT_TRUE(endsOnWholeCharacter(name, row.uncut));
        // In these rows the cut falls after the plain "h" of "chụp". Another limit could rightly
        // end a name on a combining mark, and this check would then need new rows.
        EXPECT_NE(name.back().category(), QChar::Mark_NonSpacing);
        // The name with an extension and a uniqueness suffix can really be created.
        QFile file(folder.filePath(name + QStringLiteral(" 99999.vantle")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(file.errorString());
    }
}

TEST(FileNamerSanitize, CleansTypedNames)
{
    struct Row {
        const char* label;
        QString typed;
        std::optional<QString> expected;
    };
    // Unlike template names, typed ones keep characters such as "?" and "*", and an empty result
    // is reported as no value instead of "Shot". Trimming also follows the length cut: 199
    // letters, two spaces and a "b" are cut to 200, and the space left at the end is then dropped.
    const Row rows[] = {
        { "dots, colon and slash", QStringLiteral("  ..report:final/may  "),
            QStringLiteral("report-final-may") },
        { "dots only", QStringLiteral("...."), std::nullopt },
        { "spaces only", QStringLiteral("   "), std::nullopt },
        { "control characters only", QStringLiteral("\u0001\u0002"), std::nullopt },
        { "line breaks around", QStringLiteral("\n\r name \n"), QStringLiteral("name") },
        { "controls inside", QStringLiteral("a\u0007b\u202Ec"), QStringLiteral("abc") },
        { "other forbidden characters stay", QStringLiteral("a?b*c"), QStringLiteral("a?b*c") },
        { "inner dots stay", QStringLiteral("v1.2.final"), QStringLiteral("v1.2.final") },
        { "300 characters keep 200", QString(300, u'a'), QString(200, u'a') },
        { "cut at 200 then trimmed", QString(199, u'a') + QStringLiteral("  b"), QString(199, u'a') },
        { "Vietnamese stays", QStringLiteral("Ảnh chụp màn hình"), QStringLiteral("Ảnh chụp màn hình") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(FileNamer::sanitize(row.typed), row.expected);
    }
}

TEST(FileNamerSanitize, LongNamesAreCutInBytesOnCharacterBoundaries)
{
    struct Row {
        const char* label;
        QString typed;
    };
    // The composed row has only 150 characters, below the limit of 200, so there the byte limit
    // alone does the cutting. A flag is one character of eight bytes: 28 of them take 224 bytes
    // and a 29th would not fit.
    const Row rows[] = {
        { "decomposed Vietnamese letters", decomposedE.repeated(200) },
        { "decomposed Vietnamese words", decomposedWords.repeated(40) },
        { "composed Vietnamese", QStringLiteral("ệ").repeated(150) },
        { "flags", QStringLiteral("🇻🇳").repeated(100) },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::optional<QString> cleaned = FileNamer::sanitize(row.typed);
        ASSERT_TRUE(cleaned);
        EXPECT_LE(cleaned->toUtf8().size(), FileNamer::maxNameBytes);
        EXPECT_GT(cleaned->toUtf8().size(), FileNamer::maxNameBytes - 20);
        // The typed words end in a space, which cleaning strips, so the comparison uses the
        // trimmed text.
        EXPECT_TRUE(endsOnWholeCharacter(*cleaned, row.typed.trimmed()));
        QFile file(folder.filePath(*cleaned + QStringLiteral(" (999).png")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(file.errorString());
    }
    // 46 whole letters of five bytes each fit into 230 bytes.
    EXPECT_EQ(FileNamer::sanitize(decomposedE.repeated(200)), decomposedE.repeated(46));
}

TEST(FileNamerSanitize, ByteCutNeverSplitsACharacter)
{
    // Every budget from 0 to the whole text: the cut is the longest whole-character prefix.
    const QString text = QStringLiteral("a") + decomposedE + QStringLiteral("👍b");
    // The steps are 1, 5, 4 and 1 bytes. A budget of 5 therefore still gives only "a", since "ệ"
    // needs 6 in total, and a budget of 12 gives the whole text.
    const int sizes[] = { 1, 6, 10, 11 }; // a | ệ | 👍 | b, cumulative UTF-8 bytes
    for (int budget = 0; budget <= 12; ++budget) {
        SCOPED_TRACE(budget);
        int expectedCharacters = 0;
        for (int size : sizes)
            expectedCharacters += size <= budget ? 1 : 0;
        const QString cut = FileNamer::truncatedToUtf8Bytes(text, budget);
        // The count and the prefix check below together leave only one possible result for each
        // budget.
        EXPECT_EQ(graphemeCount(cut), expectedCharacters);
        EXPECT_TRUE(endsOnWholeCharacter(cut, text));
    }
}
