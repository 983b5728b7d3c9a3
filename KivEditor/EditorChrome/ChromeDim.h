#pragma once

class QWidget;

// Controls that are unavailable stay in place, drawn at 40 % opacity.
namespace ChromeDim {

inline constexpr double dimmedOpacity = 0.4;

// Enables the widget at full opacity or disables it at the dimmed one; nothing when unchanged.
void setAvailable(QWidget* widget, bool available);
// The opacity the widget is drawn at (1 unless dimmed).
double opacity(const QWidget* widget);

} // namespace ChromeDim
