// The editor in the running program on a real X server with a window manager, driven as a user
// would with xdotool: a full-screen capture opened in the editor leaves by Ctrl+C with exactly the
// screen's pixels; a file link opens one window per file however often it comes; Ctrl+W on an
// edited package asks, Cancel keeps the window and Save writes the package before it closes; every
// capture taken while editors are open opens one more, in front with the focus.
#include "KivEditor/EditorDocument.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/X11ScreenSource.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QWindow>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>

namespace EditorEndToEndX11TestLocal {

class EditorEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
        AppSettings::shared().setCloseAfterExport(true);
        QGuiApplication::clipboard()->clear();
    }

    // The first launch stays running; later ones hand their link to it and end.
    bool launch(const QString& link)
    {
        if (vantle.process().state() == QProcess::NotRunning)
            return vantle.start({ link });
        return vantle.handOver({ link });
    }

    static bool waitForEditors(qsizetype count)
    {
        return TestSupport::waitUntil([count] { return VantleTest::editorWindows().size() == count; },
            std::chrono::milliseconds(15000));
    }

    // Lets the program handle what it was sent, then says whether the count still holds.
    static bool editorsStay(qsizetype count)
    {
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
        return VantleTest::editorWindows().size() == count;
    }

    // The editors of shots (another large window of the program, Home say, is no editor).
    static QList<VantleTest::ProgramWindow> shotEditors()
    {
        QList<VantleTest::ProgramWindow> editors = VantleTest::editorWindows();
        editors.removeIf([](const VantleTest::ProgramWindow& window) {
            return !VantleTest::windowName(window.id).startsWith(QStringLiteral("Shot "));
        });
        return editors;
    }
    static bool waitForShotEditors(qsizetype count)
    {
        return TestSupport::waitUntil(
            [count] { return shotEditors().size() == count; }, std::chrono::milliseconds(15000));
    }
    // Their titles, for failure messages.
    static std::string shotEditorNames()
    {
        QStringList names;
        for (const VantleTest::ProgramWindow& window : shotEditors())
            names << VantleTest::windowName(window.id);
        return names.join(QStringLiteral(", ")).toStdString();
    }

    VantleTest::AppUnderTest vantle;
    QTemporaryDir files;
};

// A still picture whose neighbouring pixels all differ, so a shifted or scaled copy shows.
QImage patternImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 11) % 256, (y * 3 + x) % 256, (y * 13) % 256));
    }
    return image;
}

} // namespace EditorEndToEndX11TestLocal

using EditorEndToEndX11TestLocal::EditorEndToEndX11Test;

TEST_F(EditorEndToEndX11Test, FullScreenIntoTheEditorThenCtrlCCopiesTheScreenAndCloses)
{
    QLabel picture;
    picture.setPixmap(QPixmap::fromImage(EditorEndToEndX11TestLocal::patternImage(QSize(420, 260))));
    picture.setGeometry(200, 150, 420, 260);
    picture.show();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return picture.windowHandle() && picture.windowHandle()->isExposed(); }));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(400));
    const QImage screen = X11ScreenSource::grab(QRect(QPoint(0, 0), X11ScreenSource::rootSize()));
    ASSERT_FALSE(screen.isNull());

    ASSERT_TRUE(launch(QStringLiteral("vantle://grab/fullscreen?then=editor")));
    const std::optional<VantleTest::ProgramWindow> editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor);
    VantleTest::keysTo(editor->id, QStringLiteral("ctrl+c"));
    const std::optional<QImage> copied = VantleTest::clipboardImage(std::chrono::milliseconds(15000));
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->size(), screen.size());
    EXPECT_EQ(copied->convertToFormat(QImage::Format_RGB32), screen.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(waitForEditors(0)) << "Ctrl+C closes the editor";
}

TEST_F(EditorEndToEndX11Test, FileLinksOpenOneWindowPerFileHoweverOftenTheyCome)
{
    const QString png = files.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(EditorEndToEndX11TestLocal::patternImage(QSize(300, 200)).save(png));
    const QString package = files.filePath(QStringLiteral("notes.vantle"));
    const EditorDocumentPtr document = EditorDocument::create(
        std::make_shared<Shot>(EditorEndToEndX11TestLocal::patternImage(QSize(320, 180)), 1.0));
    ASSERT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(), package));

    ASSERT_TRUE(launch(VantleTest::loadLink(png)));
    const std::optional<VantleTest::ProgramWindow> editor = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(editor);
    const QString name = VantleTest::windowName(editor->id);
    EXPECT_TRUE(name.contains(QStringLiteral("photo"))) << name.toStdString();
    ASSERT_TRUE(launch(VantleTest::loadLink(png)));
    EXPECT_TRUE(editorsStay(1)) << "the same PNG again comes forward";

    ASSERT_TRUE(launch(VantleTest::loadLink(package)));
    ASSERT_TRUE(waitForEditors(2));
    ASSERT_TRUE(launch(VantleTest::loadLink(files.path() + QStringLiteral("/./notes.vantle"))));
    EXPECT_TRUE(editorsStay(2)) << "the same package by another path comes forward";
}

TEST_F(EditorEndToEndX11Test, CtrlWOnAnEditedPackageAsksCancelKeepsAndSaveWritesThenCloses)
{
    const QString package = files.filePath(QStringLiteral("plan.vantle"));
    const EditorDocumentPtr document = EditorDocument::create(
        std::make_shared<Shot>(EditorEndToEndX11TestLocal::patternImage(QSize(600, 400)), 1.0));
    ASSERT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(), package));
    ASSERT_TRUE(launch(VantleTest::loadLink(package)));
    const std::optional<VantleTest::ProgramWindow> shown = VantleTest::onlyEditorWindow();
    ASSERT_TRUE(shown);
    const VantleTest::ProgramWindow editor = *shown;

    // A rectangle dragged across the middle of the canvas.
    VantleTest::keysTo(editor.id, QStringLiteral("r"));
    const QPoint centre = editor.frame.center();
    VantleTest::dragPointer(centre - QPoint(60, 40), centre, centre + QPoint(60, 40));

    VantleTest::keysTo(editor.id, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(VantleTest::answerPrompt(QStringLiteral("Escape")));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return !VantleTest::promptWindow(); }, std::chrono::milliseconds(10000)));
    EXPECT_TRUE(editorsStay(1)) << "Cancel keeps the window";

    VantleTest::keysTo(editor.id, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(VantleTest::answerPrompt(QStringLiteral("Return")));
    ASSERT_TRUE(waitForEditors(0)) << "Save closes the window once the package is written";
    auto reread = EditorDocument::readPackage(package);
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
    const QList<Annotation> annotations = std::get<EditorDocumentPtr>(reread)->annotations();
    ASSERT_EQ(annotations.size(), 1);
    EXPECT_EQ(annotations.first().kind, AnnotationKind::rect);
}

TEST_F(EditorEndToEndX11Test, EveryCaptureWhileEditorsAreOpenOpensOneMoreInFront)
{
    // Editors of full-screen shots are all centred at the same size, so a new one covers the last
    // exactly: a shot seems lost unless the new window is the one in front with the focus.
    ASSERT_TRUE(vantle.start({}));
    TestDesktop::KeyGrabber probe;
    const quint8 five = 14;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            if (!probe.grab(five, XCB_MOD_MASK_4))
                return true;
            probe.ungrab(five, XCB_MOD_MASK_4);
            return false;
        },
        std::chrono::milliseconds(20000)))
        << "the program holds Super+5";
    QList<quint64> seen;
    // The editor that came since the last look; it must be the active window.
    const auto expectNewEditorInFront = [&](qsizetype count) {
        ASSERT_TRUE(waitForShotEditors(count)) << shotEditorNames();
        quint64 fresh = 0;
        for (const VantleTest::ProgramWindow& window : shotEditors()) {
            if (!seen.contains(window.id)) {
                fresh = window.id;
                seen << window.id;
            }
        }
        ASSERT_NE(fresh, 0u);
        const auto active = [] { return VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") }); };
        TestSupport::waitUntil(
            [&] { return active() == QString::number(fresh); }, std::chrono::milliseconds(5000));
        // And keeps it once everything has settled.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(800));
        EXPECT_EQ(active().toStdString(), QString::number(fresh).toStdString())
            << "the new editor has the focus";
    };
    // Held as a hand holds it, while the last editor has the keyboard.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("super"), QStringLiteral("5") }));
        expectNewEditorInFront(press);
    }
    // Three presses in quick succession: three more editors, none merged or dropped.
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("super"), QStringLiteral("5") }));
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(waitForShotEditors(5)) << shotEditorNames();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(shotEditors().size(), 5) << shotEditorNames();
    quint64 newest = 0;
    for (const VantleTest::ProgramWindow& window : shotEditors()) {
        seen << window.id;
        newest = std::max(newest, window.id); // a client's window ids only grow
    }
    EXPECT_EQ(VantleTest::xdotoolOutput({ QStringLiteral("getactivewindow") }).toStdString(),
        QString::number(newest).toStdString())
        << "the last of them has the focus";
    // An area capture over the open editors.
    const QRect root(QPoint(0, 0), X11ScreenSource::rootSize());
    ASSERT_TRUE(VantleTest::pressHotkeyForOverlay(
        QStringLiteral("super+4"), [&](const VantleTest::ProgramWindow& w) { return w.frame == root; }));
    VantleTest::dragPointer(QPoint(200, 150), QPoint(500, 400), QPoint(900, 700));
    expectNewEditorInFront(6);
}
