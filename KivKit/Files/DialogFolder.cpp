/*
 * Finds an existing folder for a dialog by climbing from the wanted path, one parent at a time.
 */
#include "KivKit/Files/DialogFolder.h"

#include "KivKit/Settings/AppSettings.h"

#include <QDir>
#include <QFileInfo>

namespace DialogFolder {

QString start(const QString& wanted)
{
    if (wanted.isEmpty() || !QDir::isAbsolutePath(wanted))
        return QDir::homePath();
    QString folder = QDir::cleanPath(wanted);
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).path();
        // The root is its own parent, so an unchanged path means there is nothing left to climb.
        if (above == folder)
            return QDir::homePath();
        folder = above;
    }
    return folder;
}

QString saveFolder()
{
    return start(AppSettings::shared().saveFolderURL());
}

} // namespace DialogFolder
