#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class EditorWindowController;
class QWidget;

// Files the extra tools read from the user's choice or write into the save folder without asking.
namespace PlusFiles {

// Asks for one picture file with the program's own file dialog; nothing when the user cancels.
// Main thread.
std::optional<QString> chooseImage(QWidget* parent, const QString& title);

// The editor window's title, or the product name when the window is gone.
QString titleOf(const EditorWindowController* editor);

// A base name made from a window title: each of / \ : ? % * | " < > becomes one "-", nothing is
// trimmed; cut to what a file name can hold.
QString baseName(const QString& title);

struct Written {
    std::optional<QString> path; // the file written
    QString error;
};

// The save folder as the settings name it. Main thread.
QString saveFolder();

// Writes `data` as a new file named `name` in `folder` (created when missing). A taken name moves
// on to "name 2.ext" and so on: nothing there is ever replaced, and the file appears only with its
// whole content. Any thread.
Written writeNew(const QString& folder, const QString& name, const QByteArray& data);

} // namespace PlusFiles
