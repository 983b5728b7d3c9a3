/*
 * Links are tested in two steps: parsing turns a URL into a route value or nothing, and handling
 * performs that route through replaceable closures on the shared hub and on the router's windows.
 * The parsing tests compare route values and need no closures. The handling tests put recorders in
 * place of the closures before the call and restore or clear them afterwards, because the hub is
 * shared by the tests. The last ones cover the list of example links and the limits on how many
 * links one message may carry and how much text is shown.
 */
#include "KivShell/Support/URLSchemeRouter.h"

#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>

using namespace URLSchemeRouter;

namespace {

// An empty expected route means that the link must be refused.
struct ParseRow {
    const char* link;
    std::optional<Route> expected;
};

// Builds the expected route of an immediate capture; without a second argument it expects no
// follow-up.
Route capture(CaptureMode mode, std::optional<ThenAction> then = std::nullopt)
{
    return Route { Capture { mode, then } };
}

// Takes the seconds as they must come out, after any clamping, not as the link writes them.
Route timed(int seconds, std::optional<ThenAction> then = std::nullopt)
{
    return Route { Timed { seconds, then } };
}

} // namespace

// Some rows differ only in letter case or in where a value stands. A settings page written as a
// path part is lower-cased (UPLOAD gives upload), while one in the tab query keeps its case
// (Upload), and the path part wins when both are there. A plus sign in a search stays a plus sign.
// When a link carries two follow-ups, the later one counts: save then thumbnail gives thumbnail.
TEST(URLSchemeRouterTest, ParsesEveryLinkForm)
{
    // The fallback for links without usable seconds. No row writes 7 itself, and it lies between
    // the limits 1 and 60, so a result of 7 can only have come from this setting.
    AppSettings::shared().setTimerSeconds(7);
    const QString home = QDir::homePath();
    // Seconds are clamped to 1 to 60: 600 gives 60, and 0 or -4 gives 1. The largest 64-bit number
    // is still read and clamps to 60, but 99999999999999999999 does not fit and falls back to the
    // setting, 7. Seconds that are present but unreadable are not replaced by the delay: abc with
    // delay=5 gives 7, not 5. A file link inside the query is decoded twice: x%2520y becomes x%20y
    // as a query value, then "x y" as a file URL.
    const std::vector<ParseRow> rows {
        // Scheme, route name and argument compare in lower case; three spellings of the same route.
        { "VANTLE://GRAB/FULLSCREEN", capture(CaptureMode::fullscreen) },
        { "vantle://grab/area", capture(CaptureMode::area) },
        { "vantle:grab/area", capture(CaptureMode::area) },
        { "vantle:///grab/area", capture(CaptureMode::area) },
        { "vantle://grab", capture(CaptureMode::area) },
        { "vantle://capture/region", capture(CaptureMode::area) },
        { "vantle://grab/selection", capture(CaptureMode::area) },
        { "vantle://grab/screen", capture(CaptureMode::fullscreen) },
        { "vantle://grab/full", capture(CaptureMode::fullscreen) },
        { "vantle://grab/window", capture(CaptureMode::window) },
        { "vantle://grab/scrolling", capture(CaptureMode::scrolling) },
        { "vantle://grab/scroll/reverse", capture(CaptureMode::scrollingReverse) },
        { "vantle://grab/scroll/sideways", capture(CaptureMode::scrollingHorizontal) },
        { "vantle://grab/scrolling/Horizontal", capture(CaptureMode::scrollingHorizontal) },
        { "vantle://grab/scroll/up", capture(CaptureMode::scrolling) },
        { "vantle://grab/repeat", capture(CaptureMode::repeatLast) },
        { "vantle://grab/previous", capture(CaptureMode::repeatLast) },
        { "vantle://grab/last", capture(CaptureMode::repeatLast) },
        { "vantle://grab/append", capture(CaptureMode::append) },
        { "vantle://grab/banana", std::nullopt },
        // Follow-ups: lower-cased, exactly one of six; anything else is none.
        { "vantle://grab/area?then=copy", capture(CaptureMode::area, ThenAction::copy) },
        { "vantle://grab/area?then=UPLOAD", capture(CaptureMode::area, ThenAction::upload) },
        { "vantle://grab/area?THEN=paste", capture(CaptureMode::area, ThenAction::paste) },
        { "vantle://grab/area?then=share", capture(CaptureMode::area) },
        { "vantle://grab/area?then=save&then=thumbnail", capture(CaptureMode::area, ThenAction::thumbnail) },
        // Timed seconds: "=n" in the argument, then the third part, then seconds/delay, then the setting.
        { "vantle://grab/delayed=0", timed(1) },
        { "vantle://grab/delayed=600", timed(60) },
        { "vantle://grab/delayed=-4", timed(1) },
        { "vantle://grab/delayed=+12", timed(12) },
        { "vantle://grab/timer/5", timed(5) },
        { "vantle://grab/delayed=9/5", timed(9) },
        { "vantle://grab/timed", timed(7) },
        { "vantle://grab/timer?seconds=abc&delay=5", timed(7) },
        { "vantle://grab/timer?delay=5", timed(5) },
        { "vantle://grab/timer?Seconds=20&delay=5", timed(20) },
        { "vantle://grab/timer?seconds=99999999999999999999", timed(7) },
        { "vantle://grab/timer?seconds=9223372036854775807", timed(60) },
        { "vantle://grab/timer?seconds=1.5", timed(7) },
        { "vantle://grab/timer/x?seconds=4", timed(4) },
        { "vantle://grab/delayed=10?then=save", timed(10, ThenAction::save) },
        // Loading.
        { "vantle://load/clipboard", Route { Clipboard {} } },
        { "vantle://open/clipboard", Route { Clipboard {} } },
        { "vantle://load/file?path=/tmp/a%20b.png", Route { File { QStringLiteral("/tmp/a b.png") } } },
        { "vantle://open/file?path=~/Desktop/a.png",
            Route { File { home + QStringLiteral("/Desktop/a.png") } } },
        { "vantle://open/file?path=file:///tmp/x%2520y.png",
            Route { File { QStringLiteral("/tmp/x y.png") } } },
        { "vantle://open/file?path=relative.png", Route { File { QStringLiteral("relative.png") } } },
        { "vantle://open/file?path=", std::nullopt },
        // A file URL of another machine, or one without a path, names no local file.
        { "vantle://open/file?path=file://otherhost/tmp/a.png", std::nullopt },
        { "vantle://open/file?path=file://y.png", std::nullopt },
        { "vantle://open/file?path=file://localhost/tmp/a.png",
            Route { File { QStringLiteral("/tmp/a.png") } } },
        { "vantle://open/file?path=FILE:///tmp/a.png", Route { File { QStringLiteral("/tmp/a.png") } } },
        { "vantle://open/file", std::nullopt },
        { "vantle://open", std::nullopt },
        { "vantle://load/photos", std::nullopt },
        // Text grabs accept only their own words ("scroll" is not "scrolling" here).
        { "vantle://ocr", Route { OCR { OCRCaptureMode::area } } },
        { "vantle://text/area", Route { OCR { OCRCaptureMode::area } } },
        { "vantle://ocr/table", Route { OCR { OCRCaptureMode::table } } },
        { "vantle://ocr/QR", Route { OCR { OCRCaptureMode::qr } } },
        { "vantle://ocr/window", Route { OCR { OCRCaptureMode::window } } },
        { "vantle://ocr/scrolling", Route { OCR { OCRCaptureMode::scrolling } } },
        { "vantle://ocr/repeat", Route { OCR { OCRCaptureMode::repeatLast } } },
        { "vantle://ocr/scroll", std::nullopt },
        // Windows and tools.
        { "vantle://show", Route { Show {} } },
        { "vantle://menu/anything", Route { Show {} } },
        { "vantle://settings?tab=Upload", Route { Settings { QStringLiteral("Upload") } } },
        { "vantle://settings/UPLOAD", Route { Settings { QStringLiteral("upload") } } },
        { "vantle://preferences/about?tab=upload", Route { Settings { QStringLiteral("about") } } },
        { "vantle://settings", Route { Settings { std::nullopt } } },
        { "vantle://uploads", Route { Uploads {} } },
        { "vantle://search?q=invoice", Route { Search { QStringLiteral("invoice") } } },
        { "vantle://search?query=h%C3%B3a%20%C4%91%C6%A1n", Route { Search { QStringLiteral("hóa đơn") } } },
        { "vantle://find?q=a+b", Route { Search { QStringLiteral("a+b") } } },
        { "vantle://find", Route { Search { std::nullopt } } },
        { "vantle://color", Route { ColorPicker {} } },
        { "vantle://colorpicker", Route { ColorPicker {} } },
        { "vantle://Picker", Route { ColorPicker {} } },
        { "vantle://steps", Route { Steps {} } },
        // Refusals.
        { "vantle://?then=save", std::nullopt },
        { "vantle://", std::nullopt },
        { "vantle://print/area", std::nullopt },
    };
    for (const ParseRow& row : rows) {
        // Names the link in a failure message, as the comparison sits on one line for the whole
        // table.
        SCOPED_TRACE(row.link);
        const QUrl url(QString::fromUtf8(row.link));
        EXPECT_EQ(parse(url), row.expected);
    }
}

// The bytes FF FE are not valid UTF-8, so that part keeps its escapes, yet it is still lower-cased
// like other page names: %FF%FE comes out as %ff%fe. Dropping empty parts turns grab//timer//5
// into grab, timer, 5, so the 5 is still found as the third part.
TEST(URLSchemeRouterTest, PercentDecodesPartsAndKeepsBrokenOnes)
{
    EXPECT_EQ(parse(QUrl(QStringLiteral("vantle://grab/%61rea"))), capture(CaptureMode::area));
    EXPECT_EQ(parse(QUrl(QStringLiteral("vantle://settings/%C3%A2m"))),
        (Route { Settings { QStringLiteral("âm") } }));
    // Not UTF-8: the part stays as it was written.
    EXPECT_EQ(parse(QUrl(QStringLiteral("vantle://settings/%FF%FE"))),
        (Route { Settings { QStringLiteral("%ff%fe") } }));
    // Empty parts are dropped.
    EXPECT_EQ(parse(QUrl(QStringLiteral("vantle://grab//timer//5"))), timed(5));
}

// A file name made under another encoding (Latin-1 "café") is bytes Qt cannot name: a link to it,
// plain or as an escaped file link, still opens that file, under a readable name.
TEST(URLSchemeRouterTest, PathsInAnotherEncodingReachTheirFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder's name as the bytes the file system uses, so the raw file name can be joined to
    // it without passing through a QString.
    const QByteArray base = QFile::encodeName(folder.path());
    QFile made;
    // Uses the system call because a lone E9 byte is not UTF-8 and would not survive a QString.
    // The hex escape in the literal ends at the dot, which is no hex digit.
    const int fd = ::open((base + "/caf\xe9.png").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // AutoCloseHandle hands the descriptor over to the QFile, so closing the file below closes it
    // too.
    ASSERT_TRUE(fd >= 0 && made.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    made.write("latin");
    made.close();
    // Slashes are left alone so that the result still reads as a path.
    const QByteArray escapedBase = base.toPercentEncoding("/");
    // The third link is a file URL inside a query value, so its path is escaped twice: %25E9
    // becomes %E9 when the query is read and the byte E9 when the file URL is. The folder is
    // encoded a second time for the same reason. The second link also shows that the key may be in
    // capitals and that the path ends at the ampersand.
    const QByteArray links[] = {
        "vantle://load/file?path=" + escapedBase + "/caf%E9.png",
        "vantle://open/file?PATH=" + escapedBase + "/caf%E9.png&then=copy",
        "vantle://open/file?path=file://" + escapedBase.toPercentEncoding("/") + "/caf%25E9.png",
    };
    for (const QByteArray& link : links) {
        SCOPED_TRACE(link.constData());
        const std::optional<Route> route = parse(QUrl::fromEncoded(link));
        ASSERT_TRUE(route);
        // Null when the route holds another kind of action, which the next line turns into a test
        // failure.
        const File* file = std::get_if<File>(&route->action);
        ASSERT_TRUE(file);
        // The path must do two things at once: open the file written above, proved by its
        // contents, and end in a readable name although the name on disk is not valid UTF-8.
        QFile opened(file->path);
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << file->path.toStdString();
        EXPECT_EQ(opened.readAll(), "latin");
        EXPECT_EQ(QFileInfo(file->path).fileName(), QStringLiteral("café.png"));
    }
}

// Refusal shows in two ways: the call returns false, and the capture counter does not move. The
// scheme matches in any letter case, and a link with the right scheme but no known route is
// refused as well.
TEST(URLSchemeRouterTest, HandleAcceptsOnlyItsSchemeAndARoute)
{
    struct Row {
        const char* link;
        bool accepted;
    };
    const Row rows[] = {
        { "vantle://grab/area", true },
        { "Vantle://grab/area", true },
        { "http://grab/area", false },
        { "grab/area", false },
        { "file:///tmp/a.png", false },
        { "vantle://nothing", false },
        { "vantle://?then=save", false },
    };
    Kiv& hub = Kiv::shared();
    // Put back at the end, since the counting closure refers to a local variable.
    const auto saved = hub.startCapture;
    int captures = 0;
    hub.startCapture = [&](CaptureMode, std::optional<ThenAction>) { ++captures; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(handle(QUrl(QString::fromUtf8(row.link))), row.accepted);
    }
    // One for each of the two accepted rows. No event loop runs in between, so on the main thread
    // the route is performed before the call returns.
    EXPECT_EQ(captures, 2);
    hub.startCapture = saved;
}

namespace {

// Records the hub calls a route makes; puts the previous closures back when it goes.
class HubRecorder {
public:
    // Saves the hub's closures first, then replaces them. The new ones hold a pointer to this
    // object, so it must stay alive for as long as a route may still be performed.
    HubRecorder()
        : hub(Kiv::shared())
    {
        // The order here must match the tuple type of the member and the std::tie in the
        // destructor. Two entries of the same type that trade places would still compile, but each
        // closure would go back to the wrong member.
        saved = { hub.startCapture, hub.startTimedCapture, hub.startOCR, hub.openFile, hub.toast,
            hub.showSettings, hub.openClipboardImage, hub.showUploads, hub.startScreenColorPicker,
            hub.toggleStepsRecording };
        // The follow-up is appended only when there is one: a window capture with copy is recorded
        // as "startCapture window copy", one without as "startCapture window".
        hub.startCapture = [this](CaptureMode mode, std::optional<ThenAction> then) {
            calls << QStringLiteral("startCapture ") + rawValue(mode)
                    + (then ? ' ' + rawValue(*then) : QString());
        };
        // Records the seconds only; a follow-up on a timed link leaves no trace in the list.
        hub.startTimedCapture = [this](int seconds, std::optional<ThenAction>) {
            calls << QStringLiteral("startTimedCapture %1").arg(seconds);
        };
        hub.startOCR = [this](OCRCaptureMode mode) { calls << QStringLiteral("startOCR ") + rawValue(mode); };
        hub.openFile = [this](const QString& file) { calls << QStringLiteral("openFile ") + file; };
        // The mood is written as 1 for an error and 0 for anything else, and a missing subtitle as
        // empty text.
        hub.toast = [this](const QString& title, std::optional<QString> subtitle, KivMood mood) {
            calls << QStringLiteral("toast %1 | %2 | %3")
                         .arg(title, subtitle.value_or(QString()))
                         .arg(mood == KivMood::error);
        };
        // A dash stands for no page, so that it can be told from a page with an empty name.
        hub.showSettings = [this](std::optional<QString> page) {
            calls << QStringLiteral("showSettings ") + page.value_or(QStringLiteral("-"));
        };
        hub.openClipboardImage = [this] { calls << QStringLiteral("openClipboardImage"); };
        hub.showUploads = [this] { calls << QStringLiteral("showUploads"); };
        hub.startScreenColorPicker = [this] { calls << QStringLiteral("startScreenColorPicker"); };
        hub.toggleStepsRecording = [this] { calls << QStringLiteral("toggleStepsRecording"); };
        // The search window and the status menu are reached through the router's own closures
        // rather than the hub. They are not part of the saved tuple.
        windows().showSearch = [this](std::optional<QString> query) {
            calls << QStringLiteral("showSearch ") + query.value_or(QStringLiteral("-"));
        };
        windows().openStatusMenu = [this] { calls << QStringLiteral("openStatusMenu"); };
    }
    ~HubRecorder()
    {
        // Assigns the whole tuple back in one step, member by member in the order in which it was
        // saved.
        std::tie(hub.startCapture, hub.startTimedCapture, hub.startOCR, hub.openFile, hub.toast,
            hub.showSettings, hub.openClipboardImage, hub.showUploads, hub.startScreenColorPicker,
            hub.toggleStepsRecording)
            = saved;
        // Back to empty closures, so none is left holding a pointer to this object.
        windows() = {};
    }
    // In order of calling. Tests compare the whole list, so an extra call fails as surely as a
    // missing one.
    QStringList calls;

private:
    Kiv& hub;
    // The types are taken from the hub's members, so a changed signature there needs no edit here;
    // a closure added to the recorder does need an entry.
    std::tuple<decltype(Kiv::startCapture), decltype(Kiv::startTimedCapture), decltype(Kiv::startOCR),
        decltype(Kiv::openFile), decltype(Kiv::toast), decltype(Kiv::showSettings),
        decltype(Kiv::openClipboardImage), decltype(Kiv::showUploads), decltype(Kiv::startScreenColorPicker),
        decltype(Kiv::toggleStepsRecording)>
        saved;
};

} // namespace

TEST(URLSchemeRouterTest, PerformsEachRouteThroughItsTarget)
{
    // Written into the home folder because one link names it with a tilde, and the call must carry
    // the expanded path.
    const QString existing = QDir::homePath() + QStringLiteral("/shot.png");
    TestSupport::writeFile(existing, "png");
    // Never created: an open link to it must end in an error toast that shows the path, and not in
    // a call to open the file.
    const QString missing = QDir::homePath() + QStringLiteral("/nope.png");
    // Strings rather than literals, because some links and calls contain paths known only at run
    // time.
    struct Row {
        QString link;
        QString call;
    };
    const Row rows[] = {
        { QStringLiteral("vantle://grab/window?then=copy"), QStringLiteral("startCapture window copy") },
        { QStringLiteral("vantle://grab/delayed=4"), QStringLiteral("startTimedCapture 4") },
        { QStringLiteral("vantle://ocr/qr"), QStringLiteral("startOCR qr") },
        { QStringLiteral("vantle://open/file?path=~/shot.png"), QStringLiteral("openFile ") + existing },
        { QStringLiteral("vantle://open/file?path=") + missing,
            QStringLiteral("toast File not found | %1 | 1").arg(missing) },
        { QStringLiteral("vantle://settings/upload"), QStringLiteral("showSettings upload") },
        { QStringLiteral("vantle://settings"), QStringLiteral("showSettings -") },
        { QStringLiteral("vantle://search?q=invoice"), QStringLiteral("showSearch invoice") },
        { QStringLiteral("vantle://load/clipboard"), QStringLiteral("openClipboardImage") },
        { QStringLiteral("vantle://show"), QStringLiteral("openStatusMenu") },
        { QStringLiteral("vantle://uploads"), QStringLiteral("showUploads") },
        { QStringLiteral("vantle://picker"), QStringLiteral("startScreenColorPicker") },
        { QStringLiteral("vantle://steps"), QStringLiteral("toggleStepsRecording") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link.toStdString());
        // A new one for each row, so the list starts empty and the closures are restored before
        // the next row.
        HubRecorder recorder;
        ASSERT_TRUE(handle(QUrl(row.link)));
        // Exactly one call is allowed, with its arguments as the recorder spells them.
        EXPECT_EQ(recorder.calls, QStringList { row.call });
    }
}

TEST(URLSchemeRouterTest, HandleFromAnotherThreadPerformsOnTheMainThread)
{
    // Declared first so that its destructor also puts back the real OCR closure, which is replaced
    // once more below.
    HubRecorder recorder;
    // Null means not performed yet.
    Qt::HANDLE performedOn = nullptr;
    Kiv::shared().startOCR = [&](OCRCaptureMode) { performedOn = QThread::currentThreadId(); };
    bool accepted = false;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { accepted = handle(QUrl(QStringLiteral("vantle://ocr"))); }));
    // The link is judged on the worker, which gets its answer at once; only the performing is
    // handed to the main thread.
    worker->start();
    // Blocks the main thread without running its events. The queued route therefore cannot have
    // run when the checks below are made, and the worker has finished writing its result before it
    // is read.
    worker->wait();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(performedOn, nullptr); // not performed on the worker, and not yet
    // The route runs only once the main thread gets to its events, hence the wait.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return performedOn != nullptr; }));
    EXPECT_EQ(performedOn, QThread::currentThreadId());
}

TEST(URLSchemeRouterTest, ExamplesInOrder)
{
    const QList<Example> list = examples();
    // Ten complete links and one fragment. The fragment, last in the list, starts with an ellipsis
    // and shows how to add a follow-up, so the loop below leaves it out by taking the first ten.
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list.first().link, QStringLiteral("vantle://grab/area"));
    EXPECT_EQ(list.at(5).link, QStringLiteral("vantle://grab/delayed=10"));
    EXPECT_EQ(list.last().link, QStringLiteral("…?then=save"));
    // Every complete example is a link the router accepts.
    for (const Example& example : list.mid(0, 10)) {
        SCOPED_TRACE(example.link.toStdString());
        EXPECT_TRUE(parse(QUrl(example.link)).has_value());
    }
}

TEST(URLSchemeRouterTest, OneMessageIsLimitedAndItsTextsAreCut)
{
    const QUrl clipboard(QStringLiteral("vantle://load/clipboard"));
    const QUrl area(QStringLiteral("vantle://grab/area"));
    // A thousand different searches: none is dropped as a repeat, so only the cap can shorten the
    // list.
    QList<QUrl> flood;
    for (int i = 0; i < 1000; ++i)
        flood << QUrl(QStringLiteral("vantle://search?q=%1").arg(i));
    struct Row {
        const char* name;
        QList<QUrl> links;
        QList<QUrl> kept;
    };
    // Each kept list also fixes the order, which is that of first appearance. In the clipboard row
    // the third link is spelled differently from the first but leads to the same route, so it goes
    // too, while the area link between them stays. Links to local files are kept beside the
    // router's own.
    const Row rows[] = {
        { "repeats go", { area, area, area }, { area } },
        // The clipboard's owner may never answer: one read per message.
        { "one clipboard read",
            { clipboard, area, QUrl(QStringLiteral("VANTLE://open/clipboard")), clipboard },
            { clipboard, area } },
        { "capped", flood, flood.mid(0, URLSchemeRouter::maxLinksPerMessage) },
        { "files pass", { QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), area },
            { QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), area } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(URLSchemeRouter::limitBatch(row.links), row.kept);
    }

    // 8 characters, a million and 8 more: 1,000,016 in all, with a start and an end that can be
    // recognised.
    const QString longPath
        = QStringLiteral("/home/u/") + QString(1000000, QLatin1Char('x')) + QStringLiteral("/end.png");
    // The cut is taken out of the middle, so both the folder and the file name stay visible, and
    // the result is exactly as long as the limit allows.
    const QString shown = URLSchemeRouter::shownText(longPath);
    EXPECT_EQ(shown.size(), URLSchemeRouter::maxShownLength);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/u/")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.png")));
    // A text within the limit comes back unchanged.
    EXPECT_EQ(URLSchemeRouter::shownText(QStringLiteral("/tmp/a.png")), QStringLiteral("/tmp/a.png"));
}
