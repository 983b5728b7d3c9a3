// The editor in the running program on a real X server with a window manager, driven as a user
// would with xdotool: a full-screen capture opened in the editor leaves by Ctrl+C with exactly the
// screen's pixels; a file link opens one window per file however often it comes; Ctrl+W on an
// edited package asks, Cancel keeps the window and Save writes the package before it closes.
#include "KivEditor/EditorDocument.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/X11ScreenSource.h"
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
