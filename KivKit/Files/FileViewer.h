#pragma once

#include <QString>

// The desktop's file manager.
namespace FileViewer {

// Shows the file selected in the file manager (the freedesktop FileManager1 service), else opens
// the folder that holds it. False when neither could be asked.
bool reveal(const QString& path);

// Opens the folder in the file manager. False when nothing on the desktop opens folders.
bool openFolder(const QString& folder);

// Whether the desktop names a program that opens folders.
bool hasFolderHandler();

// As `openFolder` and `reveal`, for a button the user pressed: where nothing on the desktop shows
// files, a toast says so and where the folder or file is, instead of nothing happening.
void showFolder(const QString& folder);
void showFile(const QString& file);

} // namespace FileViewer
