// The editor in the running program on a real X server with a window manager, driven as a user
// would with xdotool: a full-screen capture opened in the editor leaves by Ctrl+C with exactly the
// screen's pixels; a file link opens one window per file however often it comes; Ctrl+W on an
// edited package asks, Cancel keeps the window and Save writes the package before it closes.
#include "KivEditor/EditorDocument.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/X11ScreenSource.h"
#include "TestSupport.h"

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

struct TopWindow {
    QString id;
    QString name;
    QSize size;
};

class EditorEndToEndX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << "build the vantle target first";
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppSettings::shared().setCloseAfterExport(true);
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        if (vantle.state() != QProcess::NotRunning) {
            vantle.terminate();
            vantle.waitForFinished(5000);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }

    // The first launch stays running; later ones hand their link to it and end.
    bool launch(const QString& link)
    {
        if (vantle.state() == QProcess::NotRunning) {
            vantle.setProcessEnvironment(environment());
            vantle.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            vantle.start(program, { link });
            return vantle.waitForStarted();
        }
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(program, { link });
        return second.waitForStarted()
            && TestSupport::waitUntil(
                [&] { return second.state() == QProcess::NotRunning; }, std::chrono::milliseconds(10000));
    }

    static QString loadLink(const QString& file)
    {
        QUrl url(QStringLiteral("vantle://load/file"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("path"), file);
        url.setQuery(query);
        return url.toString(QUrl::FullyEncoded);
    }

    static QString run(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), arguments);
        TestSupport::waitUntil(
            [&] { return tool.state() == QProcess::NotRunning; }, std::chrono::milliseconds(10000));
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The program's visible top-level windows.
    static QList<TopWindow> programWindows()
    {
        static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
        QList<TopWindow> windows;
        const QString ids = run({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--class"), QStringLiteral("vantle") });
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match
                = geometry.match(run({ QStringLiteral("getwindowgeometry"), id }));
            if (!match.hasMatch())
                continue;
            windows.append({ id, run({ QStringLiteral("getwindowname"), id }),
                QSize(match.captured(1).toInt(), match.captured(2).toInt()) });
        }
        return windows;
    }

    // Editor windows are never smaller than 760 × 480; prompts are smaller, the tray icon tiny.
    static QList<TopWindow> editors()
    {
        QList<TopWindow> found;
        for (const TopWindow& window : programWindows()) {
            if (window.size.width() >= 700 && window.size.height() >= 400)
                found.append(window);
        }
        return found;
    }

    static std::optional<TopWindow> prompt()
    {
        for (const TopWindow& window : programWindows()) {
            if (window.size.width() >= 150 && window.size.width() < 700 && window.size.height() >= 60)
                return window;
        }
        return std::nullopt;
    }

    static bool waitForEditors(qsizetype count)
    {
        return TestSupport::waitUntil(
            [count] { return editors().size() == count; }, std::chrono::milliseconds(15000));
    }

    // Lets the program handle what it was sent, then says whether the count still holds.
    static bool editorsStay(qsizetype count)
    {
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
        return editors().size() == count;
    }

    static void keys(const TopWindow& window, const QString& combination)
    {
        run({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window.id });
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        run({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination });
    }

    QString program;
    QTemporaryDir runtime;
    QTemporaryDir files;
    QProcess vantle;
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
    ASSERT_TRUE(waitForEditors(1));
    keys(editors().first(), QStringLiteral("ctrl+c"));
    std::optional<QImage> copied;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            if (data && data->hasImage())
                copied = qvariant_cast<QImage>(data->imageData());
            return copied && !copied->isNull();
        },
        std::chrono::milliseconds(15000)));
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

    ASSERT_TRUE(launch(loadLink(png)));
    ASSERT_TRUE(waitForEditors(1));
    EXPECT_TRUE(editors().first().name.contains(QStringLiteral("photo")))
        << editors().first().name.toStdString();
    ASSERT_TRUE(launch(loadLink(png)));
    EXPECT_TRUE(editorsStay(1)) << "the same PNG again comes forward";

    ASSERT_TRUE(launch(loadLink(package)));
    ASSERT_TRUE(waitForEditors(2));
    ASSERT_TRUE(launch(loadLink(files.path() + QStringLiteral("/./notes.vantle"))));
    EXPECT_TRUE(editorsStay(2)) << "the same package by another path comes forward";
}

TEST_F(EditorEndToEndX11Test, CtrlWOnAnEditedPackageAsksCancelKeepsAndSaveWritesThenCloses)
{
    const QString package = files.filePath(QStringLiteral("plan.vantle"));
    const EditorDocumentPtr document = EditorDocument::create(
        std::make_shared<Shot>(EditorEndToEndX11TestLocal::patternImage(QSize(600, 400)), 1.0));
    ASSERT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(), package));
    ASSERT_TRUE(launch(loadLink(package)));
    ASSERT_TRUE(waitForEditors(1));
    const EditorEndToEndX11TestLocal::TopWindow editor = editors().first();

    // A rectangle dragged across the middle of the canvas.
    keys(editor, QStringLiteral("r"));
    const QStringList place
        = run({ QStringLiteral("getwindowgeometry"), editor.id }).split(QLatin1Char('\n'));
    static const QRegularExpression position(QStringLiteral("Position: (\\d+),(\\d+)"));
    const QRegularExpressionMatch at = position.match(place.value(1));
    ASSERT_TRUE(at.hasMatch()) << place.join(QLatin1Char('|')).toStdString();
    const QPoint centre = QPoint(at.captured(1).toInt(), at.captured(2).toInt())
        + QPoint(editor.size.width() / 2, editor.size.height() / 2);
    run({ QStringLiteral("mousemove"), QString::number(centre.x() - 60), QString::number(centre.y() - 40),
        QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
        QString::number(centre.x()), QString::number(centre.y()), QStringLiteral("mousemove"),
        QString::number(centre.x() + 60), QString::number(centre.y() + 40), QStringLiteral("mouseup"),
        QStringLiteral("1") });

    keys(editor, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return prompt().has_value(); }, std::chrono::milliseconds(10000)));
    keys(*prompt(), QStringLiteral("Escape"));
    ASSERT_TRUE(TestSupport::waitUntil([] { return !prompt(); }, std::chrono::milliseconds(10000)));
    EXPECT_TRUE(editorsStay(1)) << "Cancel keeps the window";

    keys(editor, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return prompt().has_value(); }, std::chrono::milliseconds(10000)));
    keys(*prompt(), QStringLiteral("Return"));
    ASSERT_TRUE(waitForEditors(0)) << "Save closes the window once the package is written";
    auto reread = EditorDocument::readPackage(package);
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
    const QList<Annotation> annotations = std::get<EditorDocumentPtr>(reread)->annotations();
    ASSERT_EQ(annotations.size(), 1);
    EXPECT_EQ(annotations.first().kind, AnnotationKind::rect);
}
