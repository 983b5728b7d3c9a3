#pragma once

#include <QString>

// Where a file dialog of ours starts. Qt's dialog given a folder that does not exist (the save
// folder before the first save, one on a drive that is gone) opens in the program's working
// folder, which means nothing to the user: the nearest folder above it that exists is taken
// instead, and the home folder when none does.
namespace DialogFolder {

QString start(const QString& wanted);

// The save folder of the settings, or where its dialog should start.
QString saveFolder();

} // namespace DialogFolder
