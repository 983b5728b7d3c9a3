// Opening files from outside in an editor: images and packages are read on workers, and the
// window opens once they have been read.
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "Platform/MainQueue.h"

#include <QFileInfo>
#include <QSet>

namespace EditorWindowControllerOpenLocal {

// The files being read now, by their normalised paths: the same file asked for again while it is
// read opens once.
QSet<QString>& filesBeingRead()
{
    static QSet<QString> paths;
    return paths;
}

// The editor showing the file at the normalised path, as its document or as its shot's file.
EditorWindowController* editorOf(const QString& target)
{
    for (EditorWindowController* editor : EditorWindowController::openEditors()) {
        const EditorDocumentPtr doc = editor->editorDocument();
        const bool matches
            = (doc->documentURL() && EditorWindowController::normalizedPath(*doc->documentURL()) == target)
            || (doc->shot()->fileURL
                && EditorWindowController::normalizedPath(*doc->shot()->fileURL) == target);
        if (matches)
            return editor;
    }
    return nullptr;
}

} // namespace EditorWindowControllerOpenLocal

EditorWindowController* EditorWindowController::openFile(const QString& path)
{
    const QString target = normalizedPath(path);
    if (EditorWindowController* editor = EditorWindowControllerOpenLocal::editorOf(target)) {
        editor->bringToFront();
        return editor;
    }
    const double start = KitClock::system().now();
    if (QFileInfo(path).suffix().toLower() == QLatin1String("vantle")) {
        openPackage(path, target, start);
        return nullptr;
    }
    openImage(path, target, start);
    return nullptr;
}

void EditorWindowController::openImage(const QString& path, const QString& target, double start)
{
    using EditorWindowControllerOpenLocal::filesBeingRead;
    // Asked what it is and decoded on a worker: a path from outside may name a FIFO that never
    // answers, or a picture that takes seconds to decode, and the interface keeps serving meanwhile.
    if (filesBeingRead().contains(target))
        return;
    filesBeingRead().insert(target);
    GlobalQueue::async([path, target, start] {
        std::variant<ShotPtr, QString> read = EditorDocument::readImageFile(path);
        MainQueue::async([read = std::move(read), path, target, start] {
            filesBeingRead().remove(target);
            if (const QString* refusal = std::get_if<QString>(&read)) {
                toast(Lang::pick(
                          QStringLiteral("Could not open the image"), QStringLiteral("Không mở được ảnh")),
                    QFileInfo(path).fileName() + QStringLiteral(" — ") + *refusal, KivMood::error);
                return;
            }
            if (EditorWindowController* open = EditorWindowControllerOpenLocal::editorOf(target)) {
                open->bringToFront();
                return;
            }
            present(EditorDocument::create(std::get<ShotPtr>(read)), start);
        });
    });
}

void EditorWindowController::openPackage(const QString& path, const QString& target, double start)
{
    using EditorWindowControllerOpenLocal::filesBeingRead;
    // Read on a worker: a package from outside may take long to read, and the interface must not
    // wait for it. The same package asked for again while it is read opens once.
    if (filesBeingRead().contains(target))
        return;
    filesBeingRead().insert(target);
    EditorDocument::readPackageAsync(
        path, [target, start](std::variant<EditorDocumentPtr, EditorDocument::FileError> read) {
            filesBeingRead().remove(target);
            if (const auto* error = std::get_if<EditorDocument::FileError>(&read)) {
                toast(Lang::pick(QStringLiteral("Could not open the document"),
                          QStringLiteral("Không mở được tài liệu")),
                    error->description(), KivMood::error);
                return;
            }
            const EditorDocumentPtr& document = std::get<EditorDocumentPtr>(read);
            for (EditorWindowController* editor : editorList()) {
                const EditorDocumentPtr& shown = editor->document;
                if (shown->documentURL() && normalizedPath(*shown->documentURL()) == target) {
                    editor->bringToFront();
                    return;
                }
            }
            present(document, start);
        });
}
