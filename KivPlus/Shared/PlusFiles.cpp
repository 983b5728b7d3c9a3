#include "KivPlus/Shared/PlusFiles.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/FileClaim.h"
#include "KivKit/FileNamer.h"
#include "KivKit/Settings/AppSettings.h"

#include <QDir>

QString PlusFiles::titleOf(const EditorWindowController* editor)
{
    if (editor && editor->window())
        return editor->window()->windowTitle();
    return QStringLiteral("Vantle");
}

QString PlusFiles::baseName(const QString& title)
{
    static const QString refused = QStringLiteral("/\\:?%*|\"<>");
    QString name = title;
    for (QChar& c : name) {
        if (refused.contains(c))
            c = QLatin1Char('-');
    }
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
