#pragma once

#include "KivKit/UI/SVGPiece.h"

#include <QList>

// The shell's line icons for menu rows and window tiles, each on the 24-unit grid: the name of the
// system symbol it stands for, then its own drawing (pieces are stroked with the width of whatever
// draws them unless a piece sets one). Created once on first use. Any thread.
namespace ShellIcons {

const QList<SVGPiece>& clockArrowCirclepath();
const QList<SVGPiece>& rectangleDashed();
const QList<SVGPiece>& display();
const QList<SVGPiece>& macwindow();
const QList<SVGPiece>& scroll();
const QList<SVGPiece>& textViewfinder();
const QList<SVGPiece>& ellipsis();
const QList<SVGPiece>& chevronLeft();
const QList<SVGPiece>& chevronRight();
const QList<SVGPiece>& icloudAndArrowUp();
const QList<SVGPiece>& checkmark();
const QList<SVGPiece>& gearshape();
const QList<SVGPiece>& arrowTriangle2Circlepath();
const QList<SVGPiece>& macwindowOnRectangle();
const QList<SVGPiece>& timer();
const QList<SVGPiece>& chevronUp2();
const QList<SVGPiece>& chevronRight2();
const QList<SVGPiece>& eyedropper();
const QList<SVGPiece>& doc();
const QList<SVGPiece>& docOnClipboard();
const QList<SVGPiece>& stepsRing();
const QList<SVGPiece>& stepsDot();
const QList<SVGPiece>& magnifyingglass();
const QList<SVGPiece>& exclamationmarkTriangle();
const QList<SVGPiece>& xmark();
const QList<SVGPiece>& docOnDoc();
const QList<SVGPiece>& trash();
const QList<SVGPiece>& link();
const QList<SVGPiece>& house();
const QList<SVGPiece>& infoCircle();
const QList<SVGPiece>& power();
const QList<SVGPiece>& arrowDownCircle();
const QList<SVGPiece>& laptopcomputer();
const QList<SVGPiece>& textAlignleft();
const QList<SVGPiece>& qrcode();
const QList<SVGPiece>& tablecells();

} // namespace ShellIcons
