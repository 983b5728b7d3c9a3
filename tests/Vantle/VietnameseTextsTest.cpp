// Every Vietnamese text of the program, read from the sources as the English/Vietnamese pairs are
// written: no plain English word left in it. Names (of products, tools, formats, keys) stay as they
// are, and so do the few loanwords the product's Vietnamese uses on purpose; any other word written
// in plain ASCII letters must be a Vietnamese syllable that needs no accent.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace VietnameseTextsTestLocal {

QSet<QString> wordSet(const char* words)
{
    QSet<QString> set;
    for (const QString& word : QString::fromUtf8(words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

// Vietnamese syllables written without accents.
const QSet<QString>& syllables()
{
    static const QSet<QString> set = wordSet(
        "an anh ba bao bo che ly loi nhau truoc bong cam cao cha chi chia cho chung co con cong da danh di "
        "do dung duy em gan "
        "ghi ghim gi gia giao hai hay hoa in kem khai khay khi kho khung la lam lan len mai mang may mong "
        "nam nay nga ngang ngay nghe nhanh nha no phim qua quang quanh quay quy ra sai sang sao sau so sung "
        "ta tai tay tem thang thanh thao thay theo thi thoai thu tin to tra trang trong trung truy ty vi "
        "xanh xem xin xoay xong xung");
    return set;
}

// Names, and the loanwords the product's own Vietnamese texts use.
const QSet<QString>& kept()
{
    static const QSet<QString> set = wordSet(
        // products, services, formats, units, keys
        "AA Alfred Alt Android Applications AVIF AWS BMP CCCD CDN CSV Code Ctrl Delete Enter Esc EUR Excel "
        "Figma GIF GitHub HEIF HiDPI HTML Jira JPEG JSON Kiv Laptop Markdown Max MB Meta MinIO OCR OTP "
        "Olvenna PDF Play PNG PNR Pro QA QR Return Secret Service Sheets Shift Sketch Slack Space Steps "
        "SVG sxhkd Tab TB Terminal tesseract ocr TIFF TSV URL USD Vantle VD VND VS WebP Wayland "
        "XWayland X11 xbindkeys ZIP Store App Design English dpi inch mm pt px pm trayer stalonetray "
        // loanwords the given Vietnamese texts use
        "access app bucket chat click clipboard context copy crypto editor email endpoint export file "
        "gradient "
        "handle key link logo menu panel path pin pixel point preset proxy region secret shell store "
        "thumbnail token upload vector video watermark web website");
    return set;
}

const QString literal = QStringLiteral(R"re((?:QStringLiteral\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+)\)?)re");

QString joined(const QString& pieces)
{
    static const QRegularExpression one(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (const QRegularExpressionMatch& m : one.globalMatch(pieces))
        text += m.captured(1);
    return text;
}

bool hasVietnameseLetter(const QString& text)
{
    static const QRegularExpression letter(
        QStringLiteral("[àáảãạăằắẳẵặâầấẩẫậèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵđĐ]"));
    return letter.match(text).hasMatch();
}

// The words of `text` written in plain ASCII that are neither syllables nor kept words.
QStringList strayWords(QString text)
{
    // Quoted texts are names (a folder, a session, a footer line).
    static const QRegularExpression quoted(QStringLiteral(R"re(“[^”]*”|\\"[^\\]*\\")re"));
    text.replace(quoted, QStringLiteral(" "));
    // An accelerator's mark splits no word.
    text.remove(QLatin1Char('&'));
    // Placeholders, escapes, markup, file names, addresses and queries are no words.
    static const QRegularExpression noise(QStringLiteral(R"re(%\w+|\\.|<[^>]*>|&\w+;|\S*[./:=?_@]\S*)re"));
    text.replace(noise, QStringLiteral(" "));
    static const QRegularExpression word(QStringLiteral(R"re(\p{L}+)re"));
    QStringList out;
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        const QString w = m.captured();
        static const QRegularExpression ascii(QStringLiteral("^[A-Za-z]+$"));
        if (w.size() < 2 || !ascii.match(w).hasMatch())
            continue;
        if (!syllables().contains(w.toLower()) && !kept().contains(w) && !kept().contains(w.toLower()))
            out << w;
    }
    return out;
}

} // namespace VietnameseTextsTestLocal

using namespace VietnameseTextsTestLocal;

TEST(VietnameseTextsTest, StrayWordsAreFoundAndNamesAndSyllablesAreNot)
{
    EXPECT_EQ(strayWords(QStringLiteral("Esc = copy và đóng")), QStringList());
    EXPECT_EQ(strayWords(QStringLiteral("Cài script command cho launcher…")),
        (QStringList { QStringLiteral("script"), QStringLiteral("command"), QStringLiteral("launcher") }));
    EXPECT_EQ(strayWords(QStringLiteral("Zoom")), QStringList { QStringLiteral("Zoom") });
    EXPECT_EQ(
        strayWords(QStringLiteral("Lưu image.png vào %1 · Thêm ?then=save, vantle://grab")), QStringList());
    EXPECT_EQ(strayWords(QStringLiteral("Chỉ khi cắm sạc hoặc pin trên 30 %, mỗi 5 giây")), QStringList());
}

TEST(VietnameseTextsTest, NoPlainEnglishWordInAVietnameseText)
{
    const QRegularExpression pick(
        QStringLiteral(R"re(pick\(\s*)re") + literal + QStringLiteral(R"re(\s*,\s*)re") + literal);
    const QRegularExpression pair(
        QStringLiteral(R"re(\{\s*)re") + literal + QStringLiteral(R"re(\s*,\s*)re") + literal);
    int texts = 0;
    QStringList found;
    for (const char* module : { "Platform", "KivKit", "KivCapture", "KivEditor", "KivOCR", "KivFloat",
             "KivPlus", "KivShell", "Vantle" }) {
        QDirIterator files(QStringLiteral(VANTLE_SOURCE_ROOT "/") + QLatin1String(module),
            { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString source = QString::fromUtf8(file.readAll());
            QStringList vietnamese;
            for (const QRegularExpressionMatch& m : pick.globalMatch(source))
                vietnamese << joined(m.captured(2));
            // Tables of text pairs: an English text, then its Vietnamese one.
            for (const QRegularExpressionMatch& m : pair.globalMatch(source)) {
                const QString vi = joined(m.captured(2));
                if (hasVietnameseLetter(vi) && !vi.contains(QLatin1Char('|')))
                    vietnamese << vi;
            }
            for (const QString& text : std::as_const(vietnamese)) {
                ++texts;
                const QStringList stray = strayWords(text);
                if (!stray.isEmpty())
                    found << path.section(QLatin1Char('/'), -2) + QStringLiteral(": ")
                            + stray.join(QLatin1Char(',')) + QStringLiteral(" in \"") + text
                            + QLatin1Char('"');
            }
        }
    }
    EXPECT_GT(texts, 800) << "the sources were read";
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
