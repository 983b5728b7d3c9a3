// The screen inspector from a link to the clipboard, against a real X server and window manager:
// the pointer over a window of one colour and Tab put that colour on the clipboard in the chosen
// notation and take the inspector's windows away; a click on a size label flips the unit setting;
// every monitor gets its own window of its own size.
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ColourWindow : public QWidget {
public:
    ColourWindow()
    {
        setWindowTitle(QStringLiteral("Colour"));
        setGeometry(200, 150, 600, 400);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xFF, 0x6B, 0x3D)); }
};

class InspectorEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        window.show();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        // Let the window manager and the window finish drawing.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(400));
        QGuiApplication::clipboard()->clear();
        AppSettings::shared().setColorCopyFormat(ColorCopyFormat::hex);
        AppSettings::shared().setMeasureInPixels(false);
    }

    void TearDown() override
    {
        vantle.stop();
        AppSettings::shared().setColorCopyFormat(ColorCopyFormat::hex);
        AppSettings::shared().setMeasureInPixels(false);
    }

    // Starts the program with the colour link; whether its inspector windows came up.
    bool openInspector()
    {
        if (!vantle.start({ QStringLiteral("vantle://color") }))
            return false;
        if (!TestSupport::waitUntil(
                [&] { return !inspectorWindows().isEmpty(); }, std::chrono::milliseconds(20000)))
            return false;
        // Let the windows take the pointer and the keyboard first.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(600));
        return true;
    }

    static void pointerTo(const QPoint& p)
    {
        VantleTest::xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(150));
    }

    // The frames of the program's visible windows that cover at least 300 × 300 pixels.
    QList<QRect> inspectorWindows() const
    {
        if (vantle.process().state() == QProcess::NotRunning)
            return {};
        QList<QRect> frames;
        for (const VantleTest::ProgramWindow& shown : VantleTest::visibleProgramWindows()) {
            const QRect& rect = shown.frame;
            if (rect.width() >= 300 && rect.height() >= 300 && !frames.contains(rect))
                frames << rect;
        }
        return frames;
    }

    static std::optional<QString> copiedText()
    {
        std::optional<QString> text;
        TestSupport::waitUntil(
            [&] {
                const QString now = QGuiApplication::clipboard()->text();
                if (!now.isEmpty())
                    text = now;
                return text.has_value();
            },
            std::chrono::milliseconds(5000));
        return text;
    }

    VantleTest::AppUnderTest vantle;
    ColourWindow window;
};

TEST_F(InspectorEndToEndX11Test, TabCopiesThePixelUnderThePointerInTheChosenNotation)
{
    struct Row {
        const char* name;
        ColorCopyFormat format;
        QString text;
    };
    const Row rows[] = {
        { "hex", ColorCopyFormat::hex, QStringLiteral("#FF6B3D") },
        { "oklch", ColorCopyFormat::oklch, QStringLiteral("oklch(0.705 0.191 37.5)") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings::shared().setColorCopyFormat(row.format);
        QGuiApplication::clipboard()->clear();
        const QPoint centre = window.geometry().center();
        pointerTo(centre);
        ASSERT_TRUE(openInspector());
        // The readout follows the real pointer.
        pointerTo(centre + QPoint(7, 5));
        ASSERT_TRUE(VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
        EXPECT_EQ(copiedText(), row.text);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return inspectorWindows().isEmpty(); }));
        vantle.stop();
    }
}

TEST_F(InspectorEndToEndX11Test, ClickOnASizeLabelFlipsTheUnitSetting)
{
    const QPoint from = window.geometry().topLeft() + QPoint(60, 50);
    const QPoint to = from + QPoint(200, 120);
    pointerTo(from);
    ASSERT_TRUE(openInspector());
    // A selection dragged out; its size label sits just below its left end once it is painted.
    VantleTest::xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
    pointerTo(from + QPoint(100, 60));
    pointerTo(to);
    VantleTest::xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    pointerTo(QPoint(from.x() + 14, to.y() + 14));
    const auto flipped = [] {
        UserDefaults::standard().reload();
        return AppSettings::shared().measureInPixels();
    };
    // A busy machine may paint the label late; a click that came too early only marks a distance.
    bool done = false;
    for (int attempt = 0; attempt < 3 && !done; ++attempt) {
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(500));
        VantleTest::xdotool({ QStringLiteral("click"), QStringLiteral("1") });
        done = TestSupport::waitUntil(flipped, std::chrono::milliseconds(2500));
    }
    EXPECT_TRUE(done);
    // The label was hit, so no measurement started there: Escape drops the selection, then ends.
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return inspectorWindows().isEmpty(); }));
}

TEST_F(InspectorEndToEndX11Test, EveryMonitorGetsAWindowOfItsOwnSize)
{
    const QList<QRect> monitors { QRect(0, 0, 1280, 1080), QRect(1280, 0, 640, 480) };
    TestDesktop::Monitors layout(monitors);
    ASSERT_TRUE(layout.ready());
    pointerTo(window.geometry().center());
    ASSERT_TRUE(openInspector());
    QList<QRect> frames;
    TestSupport::waitUntil([&] {
        frames = inspectorWindows();
        return frames.size() == monitors.size();
    });
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    EXPECT_EQ(frames, monitors);
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return inspectorWindows().isEmpty(); }));
}

} // namespace
