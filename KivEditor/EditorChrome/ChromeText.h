#pragma once

#include "KivEditor/EditorModel.h"
#include "KivKit/Settings/SettingsEnums.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// The texts and numbers the editor's chrome shows, apart from its widgets so that their rounding
// and wording are checked without a display.
namespace ChromeText {

// A shortcut written the way every shortcut of the program is ("Ctrl+Shift+C").
QString keys(Qt::KeyboardModifiers modifiers, const QString& key);
// A whole percentage, halves away from zero: 0.125 → "13%", 16 → "1600%".
QString zoomPercent(double zoom);
// "Size · @2x": the scale with its fraction dropped.
QString sizeCaption(double scale);
// "x 13 · y 7", then the box text, joined by " · "; "—" when there is neither. `length` turns image
// pixels into the shown unit.
QString coordinateText(const std::optional<QPointF>& cursor, const std::optional<QString>& boxText,
    const std::function<int(double)>& length);
// A document never kept as an editable package, or changed since, is unsaved.
bool showsUnsavedBadge(bool hasPackage, bool dirty);
// What the Esc banner says for its kind and the Esc setting.
QString escHintText(EditorEscHintKind kind, EscBehavior behavior);
// The picture a drag-out shows for an image of that pixel size: the longer side 96, neither
// under 16.
QSizeF dragImageSize(const QSize& pixels);
// The zoom levels of the HUD's menu.
inline constexpr double zoomLevels[] = { 0.25, 0.5, 1.0, 2.0, 4.0 };

} // namespace ChromeText
