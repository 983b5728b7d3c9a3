/*
 * Builds the rows and status lines of the settings pages, and converts paths between their full
 * form and the ~ form. toggleRow makes a switch and passes it to row, while buttonRowStatus takes
 * the label of statusLine and changes only its size policy. A row is returned without a parent, so
 * the caller has to place it in a layout or delete it.
 */
#include "KivShell/Settings/SettingsForm.h"

#include "KivKit/UI/KivToggle.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace SettingsForm {

QWidget* row(const QString& label, QWidget* control, const std::optional<QString>& help)
{
    auto* line = new QWidget;
    line->setMinimumHeight(24);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = new QLabel(label, line);
    text->setObjectName(QStringLiteral("rowLabel"));
    text->setWordWrap(true);
    if (help)
        text->setToolTip(*help);
    layout->addWidget(text, 1);
    layout->addSpacing(12);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    control->setParent(line);
    return line;
}

QWidget* toggleRow(const QString& label, const std::optional<QString>& help, bool on,
    std::function<void(bool)> changed, KivToggle** toggle)
{
    auto* control = new KivToggle(QString(), on);
    control->setAccessibleName(label);
    // The switch is both sender and context, so the connection and the callback it holds end with
    // it. An empty callback is skipped because calling an empty std::function throws.
    QObject::connect(control, &QAbstractButton::toggled, control, [changed = std::move(changed)](bool value) {
        if (changed)
            changed(value);
    });
    if (toggle)
        *toggle = control;
    return row(label, control, help);
}

QLabel* statusLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(Theme::nsUIFont(12, Theme::Weight::regular));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->hide();
    return label;
}

QLabel* buttonRowStatus(QWidget* parent)
{
    QLabel* label = statusLine(parent);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    return label;
}

QString homeAbbreviated(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps a neighbouring folder from matching: with the home /home/an, /home/an/x
    // becomes ~/x but /home/anna/x stays as it is.
    if (path.startsWith(home + u'/'))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString homeExpanded(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) drops the ~ and keeps the slash. A path such as ~name/x is returned unchanged.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

void setAvailable(QWidget* widget, bool available)
{
    widget->setEnabled(available);
    if (available) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // The widget owns its effect and deletes the old one when another is set, so repeated calls
    // don't pile up.
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.5);
    widget->setGraphicsEffect(effect);
}

} // namespace SettingsForm
