// The text grab as a user runs it, against a real X server and window manager: the text hotkey,
// a drag over text this process draws, the text on the clipboard (read here, in another process
// than the grabbing one), the result panel under the selection, Tab to the table as TSV, Esc,
// Ctrl+Return into this process's text field, and the grab in the recent-text history.
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/KivOCR/support/PageFixtures.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Text and a small table drawn large, above a text field that receives pastes.
class TextGrabTargetWindow : public QWidget {
public:
    TextGrabTargetWindow()
    {
        setWindowTitle(QStringLiteral("Text grab target"));
        setGeometry(200, 150, 760, 420);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 280, 10, 10);
        field = new QPlainTextEdit(this);
        column->addWidget(field);
    }

    QPlainTextEdit* field;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(20, 40, QStringLiteral("Quarterly report for the team"));
        const char* cells[4][3] = { { "Item", "Qty", "Price" }, { "Tea", "2", "45" }, { "Rice", "5", "120" },
            { "Coffee", "1", "35" } };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                painter.drawText(20 + 260 * c, 110 + 40 * r, QString::fromLatin1(cells[r][c]));
    }
};

// A window showing one picture at its own size.
class PictureWindow : public QWidget {
public:
    explicit PictureWindow(const QImage& picture)
        : picture(picture)
    {
        setWindowTitle(QStringLiteral("Text grab picture"));
        setGeometry(220, 160, picture.width(), picture.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture);
    }

private:
    QImage picture;
};

class TextGrabEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        AppSettings::shared().setOcrLastMode(OCRResultMode::text);
        AppSettings::shared().setOcrLanguages({ QStringLiteral("en-US") });
        // Home, shown at start, is about the result panel's size: the panel is told by its size.
        AppSettings::shared().setShowHome(false);
        window.show();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        activateWindow();
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        QGuiApplication::clipboard()->clear();
    }

    void activateWindow()
    {
        window.activateWindow();
        window.field->setFocus();
        TestSupport::waitUntil([&] { return QApplication::activeWindow() == &window; });
    }

    // The frames of the program's visible windows.
    static QList<QRect> programWindows()
    {
        QList<QRect> found;
        for (const VantleTest::ProgramWindow& shown : VantleTest::visibleProgramWindows())
            found.append(shown.frame);
        return found;
    }

    // The result panel: 600 to 820 wide, shorter than the screen.
    static bool isPanel(const QRect& frame)
    {
        return frame.width() >= 590 && frame.width() <= 830 && frame.height() < 700;
    }

    std::optional<QRect> panel() const
    {
        for (const QRect& rect : programWindows())
            if (isPanel(rect))
                return rect;
        return std::nullopt;
    }

    // The panel asks the window manager for the keyboard once it is on screen, which takes a
    // moment under load: a person who sees it fade in presses keys after that, a key sent sooner
    // goes to the window below.
    static bool panelHasKeyboard()
    {
        const QString focus = VantleTest::xdotoolOutput({ QStringLiteral("getwindowfocus") });
        const QList<VantleTest::ProgramWindow> shown = VantleTest::visibleProgramWindows();
        return std::any_of(shown.begin(), shown.end(), [&](const VantleTest::ProgramWindow& window) {
            return QString::number(window.id) == focus && isPanel(window.frame);
        });
    }

    bool openTextOverlay()
    {
        // A second press over an open text overlay would mean "the same area again": the press
        // repeats only when nothing came up.
        return VantleTest::pressHotkeyForOverlay(
            QStringLiteral("super+3"), [](const VantleTest::ProgramWindow& w) {
                return w.frame.width() >= 700 && w.frame.height() >= 700;
            });
    }

    void drag(const QPoint& from, const QPoint& to)
    {
        const auto move = [](const QPoint& p) {
            VantleTest::xdotool(
                { QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
        };
        move(from);
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        VantleTest::xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        move((from + to) / 2);
        move(to);
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        VantleTest::xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    }

    QString clipboardText() const { return QGuiApplication::clipboard()->text(); }

    VantleTest::AppUnderTest vantle;
    TextGrabTargetWindow window;
};

} // namespace

TEST_F(TextGrabEndToEndX11Test, HotkeyDragClipboardPanelKeysPasteAndRecentText)
{
    ASSERT_TRUE(vantle.start({}));

    const QRect client = window.geometry();
    const QRect selection(client.topLeft() + QPoint(5, 5), client.topLeft() + QPoint(700, 260));
    ASSERT_TRUE(openTextOverlay());
    drag(selection.topLeft(), selection.bottomRight());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return clipboardText().contains(QStringLiteral("Quarterly")); },
        std::chrono::milliseconds(30000)))
        << clipboardText().toStdString();

    ASSERT_TRUE(
        TestSupport::waitUntil([this] { return panel().has_value(); }, std::chrono::milliseconds(10000)));
    const QRect shown = *panel();
    EXPECT_NEAR(shown.right(), selection.right(), 3) << "right edges aligned";
    EXPECT_GE(shown.top(), selection.bottom()) << "under the selection";
    EXPECT_LE(shown.top(), selection.bottom() + 12);
    ASSERT_TRUE(TestSupport::waitUntil(panelHasKeyboard, std::chrono::milliseconds(5000)));

    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return clipboardText().contains(QStringLiteral("Rice\t5\t120")); },
            std::chrono::milliseconds(5000)))
        << "the table as TSV: " << clipboardText().toStdString();

    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(TestSupport::waitUntil([this] { return !panel(); }, std::chrono::milliseconds(5000)));

    // A second grab, started from the text field, pastes back into it, in the table view that the
    // first grab left as the last one.
    activateWindow();
    window.field->clear();
    ASSERT_TRUE(openTextOverlay());
    drag(selection.topLeft(), selection.bottomRight());
    ASSERT_TRUE(
        TestSupport::waitUntil([this] { return panel().has_value(); }, std::chrono::milliseconds(30000)));
    ASSERT_TRUE(TestSupport::waitUntil(panelHasKeyboard, std::chrono::milliseconds(5000)));
    VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+Return") });
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return window.field->toPlainText().contains(QStringLiteral("Rice\t5\t120")); },
        std::chrono::milliseconds(5000)))
        << window.field->toPlainText().toStdString();
    EXPECT_FALSE(panel());

    QFile history(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                      .filePath(QStringLiteral("Vantle/ocr-history.json")));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains("Quarterly report")) << "the grab is in the recent text";
}

// The text hotkey held as people hold it, over a table whose columns stand far apart and over a
// QR code: all twelve rows reach the clipboard, and the code's payload without invented words.
TEST_F(TextGrabEndToEndX11Test, HeldHotkeyOverATableAndAQRCode)
{
    ASSERT_TRUE(vantle.start({}));
    QStringList rows;
    for (const QStringList& cells : PageFixtures::twelveRowTable())
        rows << cells.join(u' ');
    const QString payload = QStringLiteral("https://example.com/menu/48213");
    struct Row {
        const char* name;
        QImage picture;
        QString copied;
    };
    const Row cases[] = {
        { "12-row table",
            PageFixtures::table(PageFixtures::twelveRowTable(), QStringLiteral("DejaVu Sans"), 18, 220),
            rows.join(u'\n') },
        { "QR code", PageFixtures::qrCodes({ payload }), payload },
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        PictureWindow picture(row.picture);
        picture.show();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return picture.windowHandle() && picture.windowHandle()->isExposed(); }));
        picture.activateWindow();
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        QGuiApplication::clipboard()->clear();
        const QRect client = picture.geometry();
        ASSERT_TRUE(openTextOverlay()); // the keys held as a person holds them
        drag(client.topLeft() + QPoint(2, 2), client.bottomRight() - QPoint(2, 2));
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return clipboardText() == row.copied; }, std::chrono::milliseconds(30000)))
            << clipboardText().toStdString();
        VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        EXPECT_TRUE(TestSupport::waitUntil([this] { return !panel(); }, std::chrono::milliseconds(5000)));
    }
}
