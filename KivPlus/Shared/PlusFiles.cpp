/*
 * Asks for an image file, turns window titles into file names and writes new files. The functions
 * keep nothing between calls; a title can go from titleOf through baseName and on, with
 * saveFolder, into writeNew.
 */
#include "KivPlus/Shared/PlusFiles.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Files/FileClaim.h"
#include "KivKit/Files/FileNamer.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"

#include <QDir>
#include <QFileDialog>

std::optional<QString> PlusFiles::chooseImage(QWidget* parent, const QString& title)
{
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({ Lang::pick(QStringLiteral("Images"), QStringLiteral("Ảnh"))
        + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)") });
    dialog.activateWindow();
    // An accepted dialog with no selection counts as a cancel, so constFirst below has an entry to
    // return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QString PlusFiles::titleOf(const EditorWindowController* editor)
{
    if (editor && editor->window())
        return editor->window()->windowTitle();
    return QStringLiteral("Vantle");
}

QString PlusFiles::baseName(const QString& title)
{
    // Each refused character is swapped for one dash, so the length is kept: "a/b: c" becomes
    // "a-b- c".
    static const QString refused = QStringLiteral("/\\:?%*|\"<>");
    QString name = title;
    for (QChar& c : name) {
        if (refused.contains(c))
            c = QLatin1Char('-');
    }
    // The limit counts UTF-8 bytes, so a title with accented letters reaches it in fewer
    // characters.
    return FileNamer::truncatedToUtf8Bytes(name, FileNamer::maxNameBytes);
}

QString PlusFiles::saveFolder()
{
    return AppSettings::shared().saveFolderURL();
}

PlusFiles::Written PlusFiles::writeNew(const QString& folder, const QString& name, const QByteArray& data)
{
    // A folder that cannot be made shows as the write's own failure.
    QDir().mkpath(folder);
    const FileClaim::Created created = FileClaim::create(QDir(folder).filePath(name), data);
    return { created.path, created.error };
}
