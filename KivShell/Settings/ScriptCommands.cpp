/*
 * Turns the router's example links into executable shell scripts in one folder. install makes the
 * folder, then names, fills and writes one script per matching link, and sorts each file name into
 * written or failures. Only a missing folder ends the run early; a failed script does not stop the
 * ones after it.
 */
#include "KivShell/Settings/ScriptCommands.h"
#include "KivKit/Files/FileClaim.h"

#include "KivShell/Support/URLSchemeRouter.h"
#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace ScriptCommands {

QString slug(const QString& link)
{
    QString result = link;
    result.remove(QStringLiteral("vantle://"));
    // The slug becomes part of a file name, so a slash left in it would be read as a subfolder.
    result.replace(u'/', u'-');
    result.replace(u'=', u'-');
    return result;
}

QString fileName(const QString& link)
{
    return QStringLiteral("vantle-") + slug(link) + QStringLiteral(".sh");
}

QByteArray content(const QString& link, const QString& title)
{
    QByteArray text;
    text += "#!/bin/bash\n";
    text += "# @raycast.schemaVersion 1\n";
    text += "# @raycast.title Vantle: " + title.toUtf8() + '\n';
    text += "# @raycast.mode silent\n";
    text += "# @raycast.packageName Vantle\n";
    text += "xdg-open \"" + link.toUtf8() + "\"\n";
    return text;
}

QString folder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/Script Commands");
}

Result install(const QString& dataFolder)
{
    Result result;
    result.folder = folder(dataFolder);
    if (!QDir().mkpath(result.folder)) {
        result.folderFailed = true;
        return result;
    }
    for (const URLSchemeRouter::Example& example : URLSchemeRouter::examples()) {
        if (!example.link.startsWith(QLatin1String("vantle://")))
            continue;
        const QString name = fileName(example.link);
        const QString path = result.folder + u'/' + name;
        // Zero means the write succeeded; any other value is turned into the reason shown after
        // the file name.
        const int error = AtomicFile::writeChecked(path, content(example.link, example.title));
        const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // Permissions are set only after a successful write, and a script counts as written only
        // when both steps succeed.
        if (error != 0)
            result.failures << name + QStringLiteral(": ") + FileClaim::errorText(error);
        else if (!QFile::setPermissions(path, executable))
            result.failures << name;
        else
            result.written << name;
    }
    return result;
}

} // namespace ScriptCommands
