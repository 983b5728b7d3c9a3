// The tray as a user drives it, against a real X server, a window manager and a tray host: the
// menu's "Capture full screen" opens an editor holding exactly the screen's pixels, and once that
// shot is in the history, its tile in the menu's recent strip opens it again; the open panels
// open the chosen file; "Quit Vantle" with two edited packages asks once.
#include "KivEditor/EditorDocument.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/History/SQLiteDB.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace TrayEndToEndX11TestLocal {

// A large magenta window with a patterned block in it: the shot's thumbnail is told apart from
// everything else in the menu by its colour, and a shifted or scaled shot by the pattern.
class CoverWindow : public QWidget {
public:
    CoverWindow()
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setGeometry(0, 120, 1920, 900);
    }

    static bool isCover(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) > 200; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 0, 255));
        QImage block(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < block.height(); ++y) {
            for (int x = 0; x < block.width(); ++x)
                block.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + 3 * y) % 256));
        }
        painter.drawImage(760, 300, block);
    }
};

class TrayEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        AppSettings::shared().setShowHome(false);
        AppSettings::shared().setAfterCapture(AfterCapture::editor);
        AppSettings::shared().setCloseAfterExport(true);
        QGuiApplication::clipboard()->clear();
        tray.start(QStringLiteral("trayer"),
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--height"), QStringLiteral("24") });
        ASSERT_TRUE(tray.waitForStarted()) << "the tray host (trayer) is needed";
        ASSERT_TRUE(TestSupport::waitUntil([] {
            return !VantleTest::xdotoolOutput({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--class"), QStringLiteral("trayer") })
                        .isEmpty();
        }));
        cover.show();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return cover.windowHandle() && cover.windowHandle()->isExposed(); }));
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(400));
    }

    void TearDown() override
    {
        vantle.stop();
        tray.kill();
        tray.waitForFinished(3000);
        AppSettings::shared().setAfterCapture(AfterCapture::copy);
    }

    // The program's icon once the tray host, along the top edge, holds it: the program's one tiny
    // window up there.
    static std::optional<QRect> trayIcon()
    {
        for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows()) {
            if (window.frame.width() <= 48 && window.frame.height() <= 48 && window.frame.top() < 40)
                return window.frame;
        }
        return std::nullopt;
    }

    // The open tray menu: a window of the program as wide as the menu, near the top of the screen.
    static std::optional<QRect> trayMenu()
    {
        for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows()) {
            if (window.frame.width() >= 250 && window.frame.width() <= 400 && window.frame.top() < 100
                && window.frame.height() >= 200)
                return window.frame;
        }
        return std::nullopt;
    }

    // Clicks the tray icon until the menu is up and stays up; its frame.
    static std::optional<QRect> openTrayMenu()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::optional<QRect> icon;
            if (!TestSupport::waitUntil(
                    [&] {
                        icon = trayIcon();
                        return icon.has_value();
                    },
                    std::chrono::milliseconds(15000)))
                return std::nullopt;
            VantleTest::xdotool({ QStringLiteral("mousemove"), QString::number(icon->center().x()),
                QString::number(icon->center().y()), QStringLiteral("click"), QStringLiteral("1") });
            // A busy program may take a while; a second click too early would close the menu.
            if (!TestSupport::waitUntil(
                    [] { return trayMenu().has_value(); }, std::chrono::milliseconds(6000)))
                continue;
            // Let the menu finish drawing and take the keyboard before keys or clicks reach it.
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(400));
            if (const std::optional<QRect> menu = trayMenu())
                return menu;
        }
        return std::nullopt;
    }

    // Opens the tray menu and acts in it until `done` holds; what is left of a menu that did not
    // do it is closed and it is tried again.
    static bool viaTrayMenu(
        const std::function<void(const QRect& menu)>& act, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::optional<QRect> menu = openTrayMenu();
            if (!menu)
                return false;
            act(*menu);
            if (TestSupport::waitUntil(done, std::chrono::milliseconds(8000)))
                return true;
            // A click on the bare desktop closes a menu whether or not it took the keyboard; an
            // Escape could reach the window behind instead.
            VantleTest::xdotool({ QStringLiteral("mousemove"), QStringLiteral("2"),
                QString::number(X11ScreenSource::rootSize().height() - 2), QStringLiteral("click"),
                QStringLiteral("1") });
            TestSupport::waitUntil([] { return !trayMenu(); }, std::chrono::milliseconds(3000));
        }
        return false;
    }

    // Presses the keys in the open menu, the rest only once the first lit a row: keys sent while
    // the menu is not (or no longer) up would reach the window behind it. The first key goes again
    // when no row lights up; false when none ever does, or the menu went away meanwhile.
    static bool pressKeysInMenu(const QRect& menu, const QStringList& keys)
    {
        QImage before = X11ScreenSource::grab(menu);
        TestSupport::waitUntil(
            [&] {
                TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(150));
                const QImage now = X11ScreenSource::grab(menu);
                const bool settled = now == before;
                before = now;
                return settled;
            },
            std::chrono::milliseconds(3000));
        bool lit = false;
        for (int attempt = 0; attempt < 5 && !lit; ++attempt) {
            VantleTest::xdotool({ QStringLiteral("key"), keys.first() });
            bool gone = false;
            TestSupport::waitUntil(
                [&] {
                    gone = !trayMenu();
                    lit = !gone && X11ScreenSource::grab(menu) != before;
                    return gone || lit;
                },
                std::chrono::milliseconds(2000));
            if (gone)
                return false;
        }
        return lit && pressKeys(keys.mid(1));
    }

    // Presses the keys one after the other, giving menus and submenus time to follow.
    static bool pressKeys(const QStringList& keys)
    {
        for (const QString& key : keys) {
            if (!VantleTest::xdotool({ QStringLiteral("key"), key }))
                return false;
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        }
        return true;
    }

    // Presses Ctrl+C in the only editor; the image it puts on the clipboard.
    static std::optional<QImage> copyFromTheEditor()
    {
        const std::optional<VantleTest::ProgramWindow> editor = VantleTest::onlyEditorWindow();
        if (!editor)
            return std::nullopt;
        QGuiApplication::clipboard()->clear();
        VantleTest::keysTo(editor->id, QStringLiteral("ctrl+c"));
        return VantleTest::clipboardImage(std::chrono::milliseconds(15000));
    }

    // Where the menu shows the cover's colour: the thumbnail of a shot of the screen.
    static std::optional<QPoint> coverThumbnail(const QRect& menu)
    {
        const QImage shown = X11ScreenSource::grab(menu);
        QRect found;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (CoverWindow::isCover(shown.pixel(x, y)))
                    found |= QRect(x, y, 1, 1);
            }
        }
        if (found.width() < 8 || found.height() < 8)
            return std::nullopt;
        return menu.topLeft() + found.center();
    }

    // The image in RGB32 with the tray icon blacked out: the icon shows a capture in progress, so
    // a shot holds it as it was then.
    static QImage withoutTrayIcon(const QImage& image, const QRect& icon)
    {
        QImage plain = image.convertToFormat(QImage::Format_RGB32);
        QPainter(&plain).fillRect(icon.adjusted(-2, -2, 2, 2), Qt::black);
        return plain;
    }

    // An open panel of the program: the tray's is titled "Open", an editor's "Open Image".
    static std::optional<VantleTest::ProgramWindow> openPanel()
    {
        for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows()) {
            const QString name = VantleTest::windowName(window.id);
            if (name == QStringLiteral("Open") || name == QStringLiteral("Open Image"))
                return window;
        }
        return std::nullopt;
    }

    // Waits for an open panel, then chooses the file in it.
    static bool chooseInOpenPanel(const QString& file)
    {
        std::optional<VantleTest::ProgramWindow> panel;
        if (!TestSupport::waitUntil(
                [&] {
                    panel = openPanel();
                    return panel.has_value();
                },
                std::chrono::milliseconds(10000)))
            return false;
        // The panel starts with the focus in its file name field.
        VantleTest::xdotool(
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(panel->id) });
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        // Pasted, not typed: a busy server may drop a typed character.
        QGuiApplication::clipboard()->setText(file);
        if (!pressKeys({ QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v") }))
            return false;
        // The field's completer may take the first Return; the panel goes with the one that opens.
        const auto panelShown = [&] {
            const QList<VantleTest::ProgramWindow> windows = VantleTest::visibleProgramWindows();
            return std::any_of(windows.begin(), windows.end(),
                [&](const VantleTest::ProgramWindow& window) { return window.id == panel->id; });
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
            VantleTest::xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
            if (TestSupport::waitUntil([&] { return !panelShown(); }, std::chrono::milliseconds(3000)))
                return true;
        }
        return false;
    }

    QProcess tray;
    CoverWindow cover;
    VantleTest::AppUnderTest vantle;
};

} // namespace TrayEndToEndX11TestLocal

using TrayEndToEndX11TestLocal::TrayEndToEndX11Test;

TEST_F(TrayEndToEndX11Test, CaptureFullScreenOpensAnEditorWithTheScreenAndTheRecentStripOpensItAgain)
{
    ASSERT_TRUE(vantle.start({}));
    std::optional<QRect> icon;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            icon = trayIcon();
            return icon.has_value();
        },
        std::chrono::milliseconds(15000)));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    const QImage screen = X11ScreenSource::grab(QRect(QPoint(0, 0), X11ScreenSource::rootSize()));
    ASSERT_FALSE(screen.isNull());

    // A fresh history: the menu's first two rows to take keys are the capture rows.
    ASSERT_TRUE(viaTrayMenu(
        [](const QRect& menu) {
            pressKeysInMenu(
                menu, { QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return") });
        },
        [] { return VantleTest::editorWindows().size() == 1; }))
        << "Capture full screen opened no editor";
    const std::optional<QImage> captured = copyFromTheEditor();
    ASSERT_TRUE(captured) << "Capture full screen opened no editor that copies";
    ASSERT_EQ(captured->size(), screen.size());
    EXPECT_EQ(
        TestDesktop::firstDifference(withoutTrayIcon(*captured, *icon), withoutTrayIcon(screen, *icon)), "");
    ASSERT_TRUE(TestSupport::waitUntil([] { return VantleTest::editorWindows().isEmpty(); }))
        << "Ctrl+C closes the editor";

    // The closed shot is in the history; its tile in the strip brings it back.
    bool shown = false;
    ASSERT_TRUE(viaTrayMenu(
        [&](const QRect& menu) {
            std::optional<QPoint> tile;
            TestSupport::waitUntil(
                [&] {
                    tile = coverThumbnail(menu);
                    return tile.has_value();
                },
                std::chrono::milliseconds(3000));
            if (!tile)
                return;
            shown = true;
            // The pointer rests on the tile before it clicks, as a hand does.
            VantleTest::xdotool(
                { QStringLiteral("mousemove"), QString::number(tile->x()), QString::number(tile->y()) });
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
            VantleTest::xdotool({ QStringLiteral("click"), QStringLiteral("1") });
        },
        [] { return VantleTest::editorWindows().size() == 1; }))
        << (shown ? "the tile opened no editor" : "the recent strip shows no thumbnail of the shot");
    const std::optional<QImage> reopened = copyFromTheEditor();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(
        TestDesktop::firstDifference(withoutTrayIcon(*reopened, *icon), withoutTrayIcon(screen, *icon)), "")
        << "the tile opens the shot it shows";
}

// Quitting from the tray with two edited packages asks one question for both: Cancel keeps both
// windows and the program; Save writes both packages, then the program ends.
TEST_F(TrayEndToEndX11Test, QuittingWithTwoEditedPackagesAsksOnce)
{
    QTemporaryDir files;
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QStringList packages;
    for (const QString& name : { QStringLiteral("one.vantle"), QStringLiteral("two.vantle") }) {
        packages << files.filePath(name);
        const EditorDocumentPtr document = EditorDocument::create(std::make_shared<Shot>(picture, 1.0));
        ASSERT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(), packages.last()));
        const QString link = VantleTest::loadLink(packages.last());
        ASSERT_TRUE(packages.size() == 1 ? vantle.start({ link }) : vantle.handOver({ link }));
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return VantleTest::editorWindows().size() == packages.size(); },
                std::chrono::milliseconds(15000)));
    }
    // A rectangle dragged across the middle of each.
    for (const VantleTest::ProgramWindow& editor : VantleTest::editorWindows()) {
        VantleTest::keysTo(editor.id, QStringLiteral("r"));
        const QPoint centre = editor.frame.center();
        VantleTest::dragPointer(centre - QPoint(60, 40), centre, centre + QPoint(60, 40));
    }
    // "Quit Vantle" is the menu's last row: clicked where it is, since keys sent while the menu
    // is still taking the keyboard can reach the editor behind it instead.
    const auto quitFromTheTray = [] {
        return viaTrayMenu(
            [](const QRect& menu) {
                VantleTest::xdotool({ QStringLiteral("mousemove"), QString::number(menu.center().x()),
                    QString::number(menu.bottom() - 14) });
                TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
                VantleTest::xdotool({ QStringLiteral("click"), QStringLiteral("1") });
            },
            [] { return VantleTest::promptWindow().has_value(); });
    };

    ASSERT_TRUE(quitFromTheTray()) << "quitting with edits asks";
    ASSERT_TRUE(VantleTest::answerPrompt(QStringLiteral("Escape")));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return !VantleTest::promptWindow(); }, std::chrono::milliseconds(10000)));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_FALSE(VantleTest::promptWindow()) << "one question for both";
    // Read until the window list answers with both: one reading on a busy machine may come back
    // short of the windows that are there.
    EXPECT_TRUE(TestSupport::waitUntil(
        [] { return VantleTest::editorWindows().size() == 2; }, std::chrono::milliseconds(10000)))
        << "Cancel keeps both windows";
    ASSERT_EQ(vantle.process().state(), QProcess::Running) << "Cancel keeps the program";

    ASSERT_TRUE(quitFromTheTray());
    ASSERT_TRUE(VantleTest::answerPrompt(QStringLiteral("Return")));
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return vantle.process().state() == QProcess::NotRunning; }, std::chrono::milliseconds(15000)))
        << "Save writes both, then the program ends without a second question";
    for (const QString& package : packages) {
        SCOPED_TRACE(package.toStdString());
        auto reread = EditorDocument::readPackage(package);
        ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
        EXPECT_EQ(std::get<EditorDocumentPtr>(reread)->annotations().size(), 1);
    }
}

// Quitting from the tray with five captures open leaves each of them for the history: the program
// ends without a question, and the next launch files all five, each with its capture's id and
// date, and keeps no package and no draft.
TEST_F(TrayEndToEndX11Test, QuittingWithFiveCapturesLeavesThemForTheNextLaunchsHistory)
{
    ASSERT_TRUE(vantle.start({}));
    const QString socket = vantle.runtimePath() + QStringLiteral("/vantle.socket");
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QFileInfo::exists(socket); }, std::chrono::milliseconds(10000)));
    const QDir data(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle"));
    const auto packagesIn = [&data](const QString& folder) {
        QStringList ids;
        for (const QString& name :
            QDir(data.filePath(folder)).entryList({ QStringLiteral("*.vantle") }, QDir::Dirs))
            ids << QFileInfo(name).completeBaseName();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(vantle.handOver({ QStringLiteral("vantle://grab/fullscreen") }));
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return VantleTest::editorWindows().size() == i; }, std::chrono::milliseconds(15000)))
            << "capture " << i;
    }
    // Each capture's draft, written soon after its window opened, names its id and date.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const QStringList drafts = packagesIn(QStringLiteral("Drafts"));
            return drafts.size() == 5 && std::all_of(drafts.begin(), drafts.end(), [&](const QString& id) {
                return QFileInfo::exists(
                    data.filePath(QStringLiteral("Drafts/%1.vantle/document.json").arg(id)));
            });
        },
        std::chrono::milliseconds(20000)));
    QMap<QString, qint64> captures;
    for (const QString& id : packagesIn(QStringLiteral("Drafts"))) {
        auto read = EditorDocument::readPackage(data.filePath(QStringLiteral("Drafts/%1.vantle").arg(id)));
        ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read)) << id.toStdString();
        captures.insert(id, std::get<EditorDocumentPtr>(read)->shot()->date.toSecsSinceEpoch());
    }

    ASSERT_TRUE(viaTrayMenu(
        [](const QRect& menu) {
            VantleTest::xdotool({ QStringLiteral("mousemove"), QString::number(menu.center().x()),
                QString::number(menu.bottom() - 14) });
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
            VantleTest::xdotool({ QStringLiteral("click"), QStringLiteral("1") });
        },
        [&] { return vantle.process().state() == QProcess::NotRunning; }))
        << "Quit Vantle ends the program without a question";
    EXPECT_EQ(packagesIn(QStringLiteral("Pending History")), QStringList(captures.keys()))
        << "each capture is left under its own id";
    EXPECT_TRUE(packagesIn(QStringLiteral("Drafts")).isEmpty()) << "nothing is offered back as a draft";

    ASSERT_TRUE(vantle.start({}));
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return packagesIn(QStringLiteral("Pending History")).isEmpty(); },
            std::chrono::milliseconds(60000)))
        << "the next launch files them all";
    vantle.stop();
    auto db = SQLiteDB::open(data.filePath(QStringLiteral("history.sqlite")), true);
    ASSERT_TRUE(db);
    QMap<QString, qint64> rows;
    for (const SQLiteDB::Row& row : db->query(QStringLiteral("SELECT id, date FROM shots")))
        rows.insert(row.value(QStringLiteral("id")).asText().value_or(QString()),
            qint64(std::floor(row.value(QStringLiteral("date")).asReal().value_or(0))));
    EXPECT_EQ(rows, captures) << "one row per capture, with its id and date";
}

// Both open panels, the tray menu's ("More", "Open file…") and an editor's (Ctrl+O), open the
// chosen file in an editor of its own.
TEST_F(TrayEndToEndX11Test, OpenPanelsOpenTheChosenFileInAnEditorOfItsOwn)
{
    QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("first.png"));
    QImage plain(300, 200, QImage::Format_RGB32);
    plain.fill(QColor(40, 90, 160));
    ASSERT_TRUE(plain.save(first));
    ASSERT_TRUE(vantle.start({ VantleTest::loadLink(first) }));
    const std::optional<VantleTest::ProgramWindow> firstEditor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(firstEditor);

    struct Row {
        const char* road;
        std::function<bool()> openPanel;
    };
    const Row rows[] = {
        // With no shot in the history yet, "More" is the menu's sixth row to take keys, and
        // "Open file…" its submenu's seventh.
        { "tray menu",
            [] {
                const QString down = QStringLiteral("Down");
                return viaTrayMenu(
                    [&](const QRect& menu) {
                        pressKeysInMenu(menu,
                            { down, down, down, down, down, down, QStringLiteral("Right"), down, down, down,
                                down, down, down, QStringLiteral("Return") });
                    },
                    [] { return openPanel().has_value(); });
            } },
        { "editor",
            [&] {
                VantleTest::keysTo(firstEditor->id, QStringLiteral("ctrl+o"));
                return true;
            } },
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.road);
        const QString chosen = files.filePath(QStringLiteral("chosen%1.png").arg(++n));
        QImage picture(360, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 11 + n) % 256, (y * 3 + x) % 256, (y * 13) % 256));
        }
        ASSERT_TRUE(picture.save(chosen));
        ASSERT_TRUE(row.openPanel());
        ASSERT_TRUE(chooseInOpenPanel(chosen)) << "no open panel, or it did not take the file";
        std::optional<VantleTest::ProgramWindow> opened;
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                for (const VantleTest::ProgramWindow& window : VantleTest::editorWindows()) {
                    if (VantleTest::windowName(window.id).contains(QFileInfo(chosen).baseName()))
                        opened = window;
                }
                return opened.has_value();
            },
            std::chrono::milliseconds(15000)))
            << "an editor titled after the chosen file";
        QGuiApplication::clipboard()->clear();
        VantleTest::keysTo(opened->id, QStringLiteral("ctrl+c"));
        const std::optional<QImage> copied = VantleTest::clipboardImage(std::chrono::milliseconds(15000));
        ASSERT_TRUE(copied);
        EXPECT_EQ(TestDesktop::firstDifference(copied->convertToFormat(QImage::Format_RGB32), picture), "")
            << "it holds the chosen file's pixels";
        ASSERT_TRUE(TestSupport::waitUntil([] { return VantleTest::editorWindows().size() == 1; }))
            << "Ctrl+C closes it; the first editor stays";
    }
}
