// The steps recorder in the running program, with real keys and clicks: the steps shortcut shows
// the recording HUD; a click in another program's window, the shortcut again and a drag around the
// window make step 1 with its ring on the clicked pixel, and no editor or history row; Finish
// opens the list; the draft outlives a relaunch.
#include "KivKit/Settings/AppSettings.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace StepsEndToEndX11TestLocal {

// A plain light window of another program, where the user clicks.
class Target : public QWidget {
public:
    Target()
    {
        setWindowTitle(QStringLiteral("Target"));
        setGeometry(300, 200, 500, 300);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(236, 240, 246));
        setPalette(palette);
    }
};

QString draftFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle/StepsDraft");
}

QJsonArray draftEntries()
{
    return QJsonDocument::fromJson(TestSupport::readFile(draftFolder() + QStringLiteral("/draft.json")))
        .object()
        .value(QStringLiteral("entries"))
        .toArray();
}

// The recording HUD: a program window 40 pixels high.
std::optional<VantleTest::ProgramWindow> hud()
{
    for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows())
        if (window.frame.height() == 40)
            return window;
    return std::nullopt;
}

bool overlayUp(const VantleTest::ProgramWindow& window)
{
    return window.frame.width() >= 1000 && window.frame.height() >= 700;
}

int historyRows()
{
    const QString database = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle/history.sqlite");
    if (!QFile::exists(database))
        return 0;
    QProcess query;
    query.start(QStringLiteral("sqlite3"), { database, QStringLiteral("select count(*) from shots;") });
    query.waitForFinished(5000);
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed().toInt();
}

void pause(int ms)
{
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(ms));
}

} // namespace StepsEndToEndX11TestLocal

using namespace StepsEndToEndX11TestLocal;

TEST(StepsEndToEndX11Test, ClickShortcutAndDragMakeAStepWithItsRing)
{
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    AppSettings::shared().setAfterCapture(AfterCapture::editor);
    AppSettings::shared().setSnapEdges(false);
    // Home stays away, so that any large window of the program after the capture would be an editor.
    AppSettings::shared().setShowHome(false);
    Target target;
    target.show();
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return target.windowHandle() && target.windowHandle()->isExposed(); }));
    pause(400);

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({}));
    // The first press only starts: the HUD, no overlay.
    bool shown = false;
    for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
        TestDesktop::holdKeys({ QStringLiteral("super"), QStringLiteral("shift"), QStringLiteral("6") });
        shown = TestSupport::waitUntil(
            [] { return hud().has_value(); }, std::chrono::milliseconds(2000 * (attempt + 1)));
    }
    ASSERT_TRUE(shown) << "Meta+Shift+6 shows the recording HUD";
    const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
    EXPECT_FALSE(std::any_of(windows.begin(), windows.end(), overlayUp)) << "no capture on the first press";

    // A click in the other program's window.
    const QPoint clicked = target.geometry().topLeft() + QPoint(120, 80);
    ASSERT_TRUE(
        VantleTest::xdotool({ "mousemove", QString::number(clicked.x()), QString::number(clicked.y()) }));
    pause(150);
    ASSERT_TRUE(VantleTest::xdotool({ "click", "1" }));
    pause(300);

    // The shortcut again captures an area: a drag around the window.
    ASSERT_TRUE(VantleTest::pressHotkeyForOverlay(QStringLiteral("super+shift+6"), overlayUp));
    const QPoint from = target.geometry().topLeft() - QPoint(10, 10);
    const QPoint to = target.geometry().bottomRight() + QPoint(11, 11);
    VantleTest::dragPointer(from, from + QPoint(200, 100), to);
    ASSERT_TRUE(TestSupport::waitUntil([] { return draftEntries().size() == 1; }, std::chrono::seconds(20)));

    const QJsonArray click = draftEntries().at(0)[QStringLiteral("click")].toArray();
    ASSERT_EQ(click.size(), 2) << "the step kept the click";
    const QPoint inImage = clicked - from;
    EXPECT_EQ(QPoint(click.at(0).toInt(), click.at(1).toInt()), inImage);
    QImage step(draftFolder() + QStringLiteral("/step-000.png"));
    ASSERT_FALSE(step.isNull());
    // The ring is drawn at export time; the draft keeps the plain capture, where the click falls on
    // the window's own colour.
    EXPECT_EQ(step.pixelColor(inImage), QColor(236, 240, 246));
    // The overlay goes; no editor comes in its place.
    EXPECT_TRUE(TestSupport::waitUntil(
        [] {
            const QList<VantleTest::ProgramWindow> shown = VantleTest::visibleProgramWindows();
            return std::none_of(shown.begin(), shown.end(), overlayUp);
        },
        std::chrono::seconds(5)));
    pause(1000);
    QStringList frames;
    for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows())
        frames << QStringLiteral("%1x%2 %3")
                      .arg(window.frame.width())
                      .arg(window.frame.height())
                      .arg(VantleTest::windowName(window.id));
    EXPECT_TRUE(VantleTest::editorWindows().isEmpty())
        << "a step opens no editor: " << frames.join(' ').toStdString();
    EXPECT_EQ(historyRows(), 0) << "a step is not a history row";
    ASSERT_TRUE(hud()) << "the HUD stays while recording";

    // Finish on the HUD opens the list. The HUD rises above a toast while one shows and comes down
    // after it, so a click is aimed at where it stands now, and again if it moved from under it.
    const auto stepsWindowUp = [] {
        return !VantleTest::xdotoolOutput({ "search", "--name", "^Kiv Steps$" }).isEmpty();
    };
    bool listed = false;
    for (int attempt = 0; attempt < 3 && !listed; ++attempt) {
        const std::optional<VantleTest::ProgramWindow> bar = hud();
        if (!bar)
            break;
        ASSERT_TRUE(VantleTest::xdotool({ "mousemove", QString::number(bar->frame.right() - 30),
            QString::number(bar->frame.center().y()) }));
        pause(150);
        ASSERT_TRUE(VantleTest::xdotool({ "click", "1" }));
        listed = TestSupport::waitUntil(stepsWindowUp, std::chrono::seconds(5));
    }
    ASSERT_TRUE(listed || TestSupport::waitUntil(stepsWindowUp, std::chrono::seconds(10)))
        << "Finish opens the steps window";
    EXPECT_FALSE(hud());

    // A relaunch keeps the draft.
    vantle.stop();
    VantleTest::AppUnderTest again;
    ASSERT_TRUE(again.start({}));
    pause(2000);
    EXPECT_EQ(draftEntries().size(), 1);
    again.stop();
}
