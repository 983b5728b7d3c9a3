#pragma once

#include <QHash>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QStringView>

// Our own reader of SVG path data. It never fails and always ends: stray characters make numbers
// that read as 0, missing numbers read as 0, unknown letters are skipped with the token after them.
namespace SVGPath {

// The first pass on its own: the text split into command letters and number texts.
QStringList tokens(QStringView data);

// Parses path data into a new path (possibly empty).
QPainterPath painterPath(QStringView data);

// Built-in drawings (stroked, 24-unit grid) that stand in for thirteen symbol names.
const QHash<QString, QString>& overrides();

} // namespace SVGPath
