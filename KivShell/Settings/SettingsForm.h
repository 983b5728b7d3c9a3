#pragma once

#include <QString>

#include <functional>
#include <optional>

class KivToggle;
class QLabel;
class QWidget;

// The row builders of the settings pages.
namespace SettingsForm {

// The label on the left (wrapping, `help` as its tooltip), then the control on the right; at
// least 24 high.
QWidget* row(const QString& label, QWidget* control, const std::optional<QString>& help = std::nullopt);
// A row whose control is a switch showing `on`; each flip calls `changed` with the new state.
QWidget* toggleRow(const QString& label, const std::optional<QString>& help, bool on,
    std::function<void(bool)> changed, KivToggle** toggle = nullptr);
// A line of small text under a control (a check's result, a warning); hidden while empty.
QLabel* statusLine(QWidget* parent = nullptr);
// The same beside a row of buttons: it keeps its place while hidden, so the buttons stay where
// they are when a result appears (a second click lands on the same button).
QLabel* buttonRowStatus(QWidget* parent = nullptr);
// A path with the home folder written as ~, and back.
QString homeAbbreviated(const QString& path);
QString homeExpanded(const QString& path);
// Shows a dependent control as enabled or, when its setting is off, disabled at half opacity.
void setAvailable(QWidget* widget, bool available);

} // namespace SettingsForm
