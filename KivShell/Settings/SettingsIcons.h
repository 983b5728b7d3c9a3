#pragma once

#include "KivKit/UI/SVGPiece.h"

#include <QList>

// The settings window's own line icons on the 24-unit grid: the symbol name each stands for, then
// its drawing (stroked with the width of whatever draws it). The shell's icons cover the rest.
namespace SettingsIcons {

const QList<SVGPiece>& keyboard();
const QList<SVGPiece>& squareAndArrowDown();
const QList<SVGPiece>& handRaised();
const QList<SVGPiece>& bolt();
const QList<SVGPiece>& lockShield();
const QList<SVGPiece>& chevronDown();

} // namespace SettingsIcons
