#pragma once

#include <QString>

// The desktop's file manager.
namespace FileViewer {

// Shows the file selected in the file manager (the freedesktop FileManager1 service), else opens
// the folder that holds it. False when neither could be asked.
bool reveal(const QString& path);

// Whether the desktop names a program that opens folders.
bool hasFolderHandler();

} // namespace FileViewer
