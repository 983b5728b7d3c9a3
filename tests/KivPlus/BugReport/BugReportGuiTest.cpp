// The bug report's texts exactly (rows, Markdown in each template, "context.json", folder names,
// the clipboard's HTML), the bundle on disk, and what the window shows for each template.
#include "KivPlus/BugReport/BugReportModel.h"
#include "KivPlus/BugReport/BugReportView.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusTextArea.h"
#include "Platform/MachineInfo.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace BugReportGuiTestLocal {

// Gives a shot with fixed details, so texts and folder names can be compared exactly. The window
// title holds a "|" to exercise the Markdown escaping. The date is in the machine's local time
// zone, so its wall clock reads 14:05:09 anywhere while its UTC time varies. Passing no app name
// still leaves the version set.
ShotPtr reportShot(std::optional<QString> app = QStringLiteral("Firefox"))
{
    QImage image(QSize(640, 400), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(30, 90, 160));
    ShotContext context;
    context.appName = app;
    context.appVersion = QStringLiteral("128.0");
    context.windowTitle = QStringLiteral("Checkout | Shop");
    context.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    context.machineModel = QStringLiteral("ThinkPad X1");
    context.screenResolution = QStringLiteral("3840×2160");
    return std::make_shared<Shot>(image, 2.0, QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)), context);
}

struct BugReports : ::testing::Test {
    // The language, the stored template and the Kiv hooks outlive a test, so each is put back
    // here. The template is reset through a short-lived model because setTemplate also stores the
    // choice. The hooks hold references to a finished test's local variables and must be gone
    // before anything calls them again.
    void TearDown() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        BugReportModel(reportShot()).setTemplate(BugTemplate::plain);
        Kiv::shared().toast = {};
        Kiv::shared().recordHistory = {};
    }
};

} // namespace BugReportGuiTestLocal

using namespace BugReportGuiTestLocal;

TEST_F(BugReports, MarkdownInEachTemplate)
{
    BugReportModel model(reportShot());
    // The note's first line becomes the report's heading. In the table the line break turns into a
    // space, since a row has to stay on one line.
    model.setNote(QStringLiteral("Pay button does nothing\nafter a coupon"));
    model.setExpected(QStringLiteral("Order placed"));
    // The "|" in the window title is escaped as "\|", or it would start another cell. The time is
    // taken from the model because its zone part depends on the machine.
    const QString table
        = QStringLiteral("| | |\n|---|---|\n| **app** | Firefox 128.0 |\n| **window** | Checkout \\| Shop |\n"
                         "| **system** | Debian GNU/Linux 12 (bookworm) · ThinkPad X1 · 3840×2160 |\n"
                         "| **time** | ")
        + model.timeText() + QStringLiteral(" |\n| **note** | Pay button does nothing after a coupon |\n");
    // The plain template adds no section. The other two put theirs between heading and table, with
    // the typed answer under "Expected" and an empty place where no actual result was given. In
    // Vietnamese the section's headings are translated, while the table's keys and the typed text
    // stay as they are.
    struct Row {
        const char* name;
        BugTemplate chosen;
        AppLanguage language;
        QString section;
    } rows[] = {
        { "plain", BugTemplate::plain, AppLanguage::en, QString() },
        { "jira", BugTemplate::jira, AppLanguage::en,
            QStringLiteral("*Steps to reproduce*\n1. \n\n*Expected*\nOrder placed\n\n*Actual*\n\n\n") },
        { "github", BugTemplate::github, AppLanguage::en,
            QStringLiteral("#### Steps to reproduce\n1. \n\n#### Expected behavior\nOrder placed\n\n#### "
                           "Actual behavior\n\n\n") },
        { "github in Vietnamese", BugTemplate::github, AppLanguage::vi,
            QStringLiteral("#### Các bước tái hiện\n1. \n\n#### Kết quả mong đợi\nOrder placed\n\n#### Kết "
                           "quả thực tế\n\n\n") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One model serves every row, so the Markdown has to be built from the language and
        // template in force at the time of the call.
        Lang::shared().setCurrent(row.language);
        model.setTemplate(row.chosen);
        EXPECT_EQ(model.markdown(), QStringLiteral("### Pay button does nothing\n\n") + row.section + table);
        EXPECT_EQ(BugReportModel::storedTemplate(), row.chosen) << "the choice is stored at once";
    }
}

TEST_F(BugReports, TitleRowsAndTime)
{
    // Without an app name the shot still has its version, which is why the "app" row is expected
    // further down.
    BugReportModel model(reportShot(std::nullopt));
    EXPECT_EQ(model.title(), QStringLiteral("Bug report"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(model.title(), QStringLiteral("Báo lỗi"));
    QStringList keys;
    for (const BugReportModel::Row& row : model.rows())
        keys << row.first;
    EXPECT_EQ(keys, (QStringList { "app", "window", "system", "time" }))
        << "no note row; the version alone names the app";
    // The title is whatever stands before the first line break. Here that is nothing, and the
    // standard title does not step in, because it belongs to a report with no note at all.
    model.setNote(QStringLiteral("\nsecond line"));
    EXPECT_EQ(model.title(), QString()) << "a note that starts with a line break has an empty title";
    // Date and clock are exact, as the shot's date is local time. The zone in brackets is left
    // open because it differs between machines.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^2025-03-07 14:05 \\(.+\\)$")).match(model.timeText()).hasMatch())
        << model.timeText().toStdString();
}

TEST_F(BugReports, ContextJsonKeysAndTypes)
{
    BugReportModel model(reportShot());
    std::optional<QByteArray> json = model.contextJSON();
    ASSERT_TRUE(json);
    QJsonObject object = QJsonDocument::fromJson(*json).object();
    // QJsonObject hands out its keys sorted, so this comparison shows which keys exist but says
    // nothing of their order in the bytes. The loop below looks at that.
    EXPECT_EQ(object.keys(),
        (QStringList { "app", "appVersion", "imageSize", "machineModel", "osVersion", "screenResolution",
            "time", "timeZone", "windowTitle" }));
    // The file itself lists them in that order.
    int last = -1;
    for (const QString& key : object.keys()) {
        // Searching for the quotes and the colon as well keeps "app" from matching inside
        // "appVersion". A missing key gives −1, which is not greater than the last position even
        // in the first round, so it fails too.
        const int at = json->indexOf(QByteArray("\"") + key.toUtf8() + "\":");
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    // The report's rows show local time but the JSON stores UTC, and the final "Z" marks it as
    // such.
    EXPECT_EQ(object.value("time").toString(), model.shot()->date.toUTC().toString(Qt::ISODate));
    EXPECT_TRUE(object.value("time").toString().endsWith(QLatin1Char('Z')));
    const QJsonObject size = object.value("imageSize").toObject();
    // QJsonValue calls each number a double, so this tells a number from the same digits written
    // as text.
    EXPECT_TRUE(size.value("width").isDouble());
    EXPECT_EQ(size.value("width").toInt(), 640);
    EXPECT_EQ(size.value("scale").toDouble(), 2.0);

    model.setExpected(QStringLiteral("kept"));
    // The model keeps the typed answer while the plain template is chosen and leaves it out of the
    // JSON. Switching to a template with answers brings it back, as the lines below show.
    EXPECT_FALSE(QJsonDocument::fromJson(*model.contextJSON()).object().contains("expected"))
        << "plain has none";
    model.setTemplate(BugTemplate::jira);
    object = QJsonDocument::fromJson(*model.contextJSON()).object();
    EXPECT_EQ(object.value("template").toString(), QStringLiteral("jira"));
    EXPECT_EQ(object.value("expected").toString(), QStringLiteral("kept"));
    EXPECT_EQ(object.value("actual").toString(), QString()) << "written also when empty";
}

TEST_F(BugReports, FolderNamesAndClipboardHtml)
{
    // A folder name is a prefix in the current language, the app's name, then the shot's local
    // date and time with dots in place of colons. Each unsafe character becomes one dash and
    // spaces stay, so "A/B: C" gives "A-B- C". The text with control characters is built with its
    // length of 10, since the zero inside would otherwise end it after "Fi". A shot without an app
    // name gets a fixed word in its place.
    struct Row {
        const char* name;
        std::optional<QString> app;
        AppLanguage language;
        QString folder;
    } rows[] = {
        { "plain name", QStringLiteral("Safari"), AppLanguage::en,
            QStringLiteral("Bug Safari 2025-03-07 14.05.09") },
        { "unsafe characters", QStringLiteral("A/B: C"), AppLanguage::en,
            QStringLiteral("Bug A-B- C 2025-03-07 14.05.09") },
        { "all ten", QStringLiteral("/\\:?%*|\"<>"), AppLanguage::en,
            QStringLiteral("Bug ---------- 2025-03-07 14.05.09") },
        // A zero would end the folder's name early; a line break or tab splits it in listings.
        { "control characters", QString::fromUtf8("Fi\0re\nfox\t", 10), AppLanguage::en,
            QStringLiteral("Bug Fi-re-fox- 2025-03-07 14.05.09") },
        { "no name", std::nullopt, AppLanguage::en, QStringLiteral("Bug Vantle 2025-03-07 14.05.09") },
        { "Vietnamese", QStringLiteral("Zalo"), AppLanguage::vi,
            QStringLiteral("Loi Zalo 2025-03-07 14.05.09") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lang::shared().setCurrent(row.language);
        EXPECT_EQ(BugReportModel(reportShot(row.app)).folderName(), row.folder);
    }
    // In the HTML "&" and "<" are escaped, while ">" and quotes may stand in text as they are. The
    // "|" needs no escape here, unlike in Markdown. The picture travels inside the markup as
    // base64: the three bytes "png" become "cG5n".
    EXPECT_EQ(BugReportModel::clipboardHtml(QStringLiteral("A & <b>"),
                  { { "app", "X|Y" }, { "note", "1 < 2 > 0 \"q\"" } }, QByteArray("png")),
        QStringLiteral(
            "<p><b>A &amp; &lt;b></b></p><table><tr><td><b>app</b></td><td>X|Y</td></tr><tr><td><b>note</b>"
            "</td><td>1 &lt; 2 > 0 \"q\"</td></tr></table><img src=\"data:image/png;base64,cG5n\">"));
}

TEST_F(BugReports, BundleOnDisk)
{
    QTemporaryDir base;
    BugReportModel model(reportShot());
    model.setTemplate(BugTemplate::github);
    std::optional<QString> folder = BugReportModel::save(model.bundle(), base.path());
    ASSERT_TRUE(folder);
    // The whole sorted list is compared, so a leftover or extra file in the bundle fails as surely
    // as a missing one.
    EXPECT_EQ(QDir(*folder).entryList(QDir::Files, QDir::Name),
        (QStringList { "context.json", "context.md", "image.png" }));
    // The link names the picture relative to the Markdown file, so it still works after the folder
    // is moved.
    EXPECT_TRUE(QString::fromUtf8(TestSupport::readFile(*folder + "/context.md"))
                    .endsWith("\n![screenshot](image.png)\n"));

    // Saved again in the same second without JSON: the old "context.json" goes.
    BugReportModel::Bundle again = model.bundle();
    again.json.reset();
    // The folder's name comes from the app and the shot's time to the second, so the second save
    // arrives at the same folder. It has to bring that folder in line with the new bundle, not
    // just add files to it.
    ASSERT_EQ(BugReportModel::save(again, base.path()), folder);
    EXPECT_FALSE(QFile::exists(*folder + "/context.json"));

    // No folder can be created beneath a plain file, so saving has to report the failure through
    // an empty result.
    TestSupport::writeFile(base.path() + "/file", "x");
    EXPECT_FALSE(BugReportModel::save(model.bundle(), base.path() + "/file")) << "a base that is a file";
}

TEST_F(BugReports, WindowFollowsTheTemplateAndSaves)
{
    QTemporaryDir chosen;
    QStringList toasts;
    QList<ShotPtr> recorded;
    // The test's own hooks stand in for the application's, so toasts and history entries land in
    // local lists that can be checked.
    Kiv::shared().toast = [&](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
    Kiv::shared().recordHistory = [&](const ShotPtr& shot) { recorded << shot; };
    BugReportView view(new BugReportModel(reportShot()));
    EXPECT_EQ(view.shownSubtitle(), QStringLiteral("· Firefox"));
    EXPECT_FALSE(view.showsAnswers());
    EXPECT_TRUE(view.showsURLRow());
    // The change goes to the model, not to the view, and shows at once without waiting for events
    // in between.
    view.model().setTemplate(BugTemplate::jira);
    EXPECT_TRUE(view.showsAnswers());
    view.model().setExpected(QStringLiteral("typed"));
    view.model().setTemplate(BugTemplate::plain);
    EXPECT_FALSE(view.showsAnswers());
    view.model().setTemplate(BugTemplate::github);
    EXPECT_EQ(view.model().expected(), QStringLiteral("typed")) << "switching keeps what was typed";
    view.model().setNote(QStringLiteral("Crash"));
    // The context text lists the rows as "key: value", and the note comes last.
    EXPECT_TRUE(view.contextText().endsWith(QStringLiteral("note: Crash")));

    // The outer optional says whether the signal has arrived, the inner one whether a folder was
    // made. This keeps a failed save apart from one that is still running.
    std::optional<std::optional<QString>> saved;
    QObject::connect(
        &view, &BugReportView::saveFinished, [&](std::optional<QString> folder) { saved = folder; });
    // The replaced question answers with the test's folder, so no dialog opens and waits for a
    // user.
    BugReportView::askFolder = [&](QWidget*) { return std::optional<QString>(chosen.path()); };
    view.saveBundle(true);
    // The outcome is reported through saveFinished, so the test waits for that signal before it
    // reads anything the save produces.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return saved.has_value(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(*saved);
    EXPECT_EQ(QFileInfo(**saved).absolutePath(), QFileInfo(chosen.path()).absoluteFilePath())
        << "directly into the chosen folder";
    EXPECT_EQ(toasts.last(), QStringLiteral("Bug report saved"));
    ASSERT_EQ(recorded.size(), 1);
    // The shot entered into the history points at the picture inside the saved bundle.
    EXPECT_EQ(recorded.first()->fileURL, **saved + QStringLiteral("/image.png"));

    // Cleared so that the next wait cannot be satisfied by the first save's result.
    saved.reset();
    BugReportView::askFolder
        = [&](QWidget*) { return std::optional<QString>(chosen.path() + "/image.png/x"); };
    // With a plain file called "image.png" in the way, the folder "image.png/x" cannot be created.
    // The path is asked for when saving starts, so writing the file after setting the answer is
    // early enough.
    TestSupport::writeFile(chosen.path() + "/image.png", "x");
    view.saveBundle(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return saved.has_value(); }, std::chrono::seconds(10)));
    // A failed save still sends its signal, with no folder in it, and tells the user through a
    // toast.
    EXPECT_FALSE(*saved);
    EXPECT_EQ(toasts.last(), QStringLiteral("Could not save the bundle"));
}

TEST_F(BugReports, ContextKeysAreReadableAndFollowTheAppearance)
{
    BugReportView view(new BugReportModel(reportShot()));
    view.resize(980, 640);
    QLabel* rows = nullptr;
    // The label has no accessor here, so it is found by what it shows: rich text that contains the
    // "system" key.
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->textFormat() == Qt::RichText && label->text().contains(QStringLiteral("system")))
            rows = label;
    }
    ASSERT_TRUE(rows);
    view.show();
    // The same open window turns dark and light again: the keys follow each change.
    for (const Appearance::Scheme scheme :
        { Appearance::Scheme::light, Appearance::Scheme::dark, Appearance::Scheme::light }) {
        SCOPED_TRACE(scheme == Appearance::Scheme::dark ? "dark" : "light");
        Appearance::setScheme(&view, scheme);
        // The condition is never true, so this is a plain pause of 100 ms that gives the new
        // colours time to reach the screen. The result is ignored on purpose.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        const QImage image = view.grab().toImage();
        // The grabbed image covers the whole view, so the label's corner has to be translated into
        // the view's coordinates before pixels are read.
        const QPoint origin = rows->mapTo(&view, QPoint(0, 0));
        // The card just left of the rows, inside its padding.
        const QColor card = image.pixelColor(origin.x() - 5, origin.y() + 6);
        // The first key's first letters, in the key colour only.
        const QRect key(origin, QSize(24, 16));
        // The ratio 4.5 is the WCAG minimum for normal text. The strongest contrast in the area is
        // taken because the smoothed edges of letters are paler than their strokes.
        EXPECT_GE(PlusFixtures::strongestContrast(image, key, card), 4.5);
    }
}

// The system row names the distribution as people know it: a shot of this machine carries only
// the bare numbers of VERSION_ID, which said "12.0.0" on Debian 12.
TEST_F(BugReports, SystemRowNamesTheDistribution)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString osRelease = folder.filePath(QStringLiteral("os-release"));
    QFile file(osRelease);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file follows the os-release format. PRETTY_NAME is the text the report should show, and
    // VERSION_ID holds the bare number behind the shot's "12.0.0".
    file.write("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
               "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n");
    file.close();
    // Points the machine's details at the written file, so the result does not depend on the
    // system running the test. The setting is shared by the whole process, which is why the last
    // line of the test clears it.
    MachineInfo::setOsReleasePath(osRelease);
    struct Row {
        const char* name;
        std::optional<QString> shotVersion;
        QString system;
    } rows[] = {
        { "this machine's numbers", QStringLiteral("12.0.0"),
            QStringLiteral("Debian GNU/Linux 12 (bookworm)") },
        { "no version in the shot", std::nullopt, QStringLiteral("Debian GNU/Linux 12 (bookworm)") },
        // A shot opened from another system says where it was taken.
        { "another system", QStringLiteral("Fedora Linux 40"), QStringLiteral("Fedora Linux 40") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new shot, with its version set before the model is built from it.
        ShotPtr shot = reportShot();
        shot->context.osVersion = row.shotVersion;
        const BugReportModel model(shot);
        EXPECT_EQ(model.context().osVersion, row.system);
        const QList<BugReportModel::Row> reportRows = model.rows();
        // The row is looked up by its key, so the test does not depend on how many rows come
        // before it.
        const auto system = std::find_if(reportRows.begin(), reportRows.end(),
            [](const BugReportModel::Row& r) { return r.first == QStringLiteral("system"); });
        ASSERT_NE(system, reportRows.end());
        // The system row joins version, machine and screen with " · ", and just the first part
        // varies between the cases.
        EXPECT_EQ(system->second, row.system + QStringLiteral(" · ThinkPad X1 · 3840×2160"));
    }
    MachineInfo::setOsReleasePath({});
}

// "Read URL" asks the browser the shot came from first, off the GUI thread; an address becomes the
// report's "url" row and the URL row goes; none leaves the report as it was and says so.
TEST_F(BugReports, ReadURLPutsTheBrowsersAddressIntoTheReport)
{
    // The reader runs on a worker: what it shares with the test is behind a lock.
    std::mutex lock;
    QList<QStringList> asked;
    std::optional<QString> answer;
    std::atomic<bool> onWorker { false };
    const Qt::HANDLE gui = QThread::currentThreadId();
    BugReportModel::setBrowserReader([&](const QStringList& preferred) {
        onWorker = QThread::currentThreadId() != gui;
        const std::lock_guard held(lock);
        asked << preferred;
        return answer;
    });
    // The answer is changed under the lock that the reader holds while returning it, so a worker
    // sees either the old value or the new one, never half of each.
    const auto setAnswer = [&](std::optional<QString> value) {
        const std::lock_guard held(lock);
        answer = std::move(value);
    };
    const auto askedCount = [&] {
        const std::lock_guard held(lock);
        return asked.size();
    };
    QList<QPair<QString, QString>> toasts;
    Kiv::shared().toast = [&](const QString& title, std::optional<QString> subtitle, KivMood) {
        toasts << qMakePair(title, subtitle.value_or(QString()));
    };
    BugReportView view(new BugReportModel(reportShot()));
    ASSERT_TRUE(view.readURLButton());
    EXPECT_EQ(view.readURLButton()->text(), QStringLiteral("Read URL"));

    // No answer has been set yet, so the first press takes the path where no browser has an
    // address.
    view.readURLButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts.last().first, QStringLiteral("No browser URL found"));
    EXPECT_FALSE(toasts.last().second.isEmpty());
    EXPECT_TRUE(view.showsURLRow());
    EXPECT_EQ(view.model().url(), std::nullopt);
    ASSERT_EQ(askedCount(), 1);
    // The name of the app in the shot is passed as the preferred one, so the browser that was
    // photographed is asked before others.
    EXPECT_EQ(asked.value(0), QStringList { QStringLiteral("Firefox") });
    EXPECT_TRUE(onWorker) << "the buses are never waited for on the GUI thread";

    const QString address = QStringLiteral("https://shop.example/checkout?step=2");
    setAnswer(address);
    view.readURLButton()->click();
    // A found address raises no toast, so the wait is for the URL row to disappear.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !view.showsURLRow(); }));
    EXPECT_EQ(view.model().url(), address);
    // The address takes the place right after "app", at index 1.
    EXPECT_EQ(view.model().rows().value(1), qMakePair(QStringLiteral("url"), address));
    EXPECT_TRUE(view.contextText().contains(QStringLiteral("url: https://shop.example/checkout?step=2")));
    EXPECT_EQ(toasts.size(), 1) << "a found address needs no toast";

    // A window closed before the answer: the address has nowhere to go, and nothing breaks.
    auto* closing = new BugReportModel(reportShot());
    closing->readBrowserURL();
    // The model goes away straight after the request, while its worker may still be reading. The
    // result must not be delivered to the deleted model.
    delete closing;
    // The third call shows that the worker really ran. It counts itself and copies its answer
    // under one lock, so once the count is 3 the answer set below can no longer reach it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return askedCount() == 3; }));
    Lang::shared().setCurrent(AppLanguage::vi);
    setAnswer(std::nullopt);
    BugReportModel vietnamese(reportShot());
    vietnamese.readBrowserURL();
    // One toast came from the first press and one comes from this model, so a total of 2 also
    // shows that the closed report raised none.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts.last().first, QStringLiteral("Không lấy được URL trình duyệt"));
    // The reader holds references to this test's local variables, so it is taken out before they
    // go.
    BugReportModel::setBrowserReader({});
}
