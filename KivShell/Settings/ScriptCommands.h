#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Launcher scripts, one per example link: six-line shell scripts with the script-command header
// lines that launchers (Raycast, Alfred, …) read, opening the link with xdg-open.
namespace ScriptCommands {

// "vantle://grab/delayed=10" → "grab-delayed-10".
QString slug(const QString& link);
// "vantle-" + slug + ".sh".
QString fileName(const QString& link);
// The script's exact bytes.
QByteArray content(const QString& link, const QString& title);

// The folder the scripts go into: "Script Commands" in the data folder.
QString folder(const QString& dataFolder);

struct Result {
    QString folder;
    // The files written, and the ones that could not be (with the reason), by file name.
    QStringList written;
    QStringList failures;
    // The folder itself could not be made.
    bool folderFailed = false;
};

// Writes a script for every example whose link is a vantle:// link, replacing earlier ones, each
// executable (0755). Other files in the folder are left alone.
Result install(const QString& dataFolder);

} // namespace ScriptCommands
