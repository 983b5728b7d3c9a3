/*
 * Shows the title of the current choice on a button that opens a menu of the options. A click runs
 * popUp, which builds a new menu from the current options and selection; picking an item goes
 * through setSelection and then sends chosen. The painted text, the width and the accessible
 * description all take their title from shownTitle.
 */
#include "KivShell/Settings/SettingsSelect.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivShell/MenuRows/MenuRows.h"
#include "KivShell/Settings/SettingsIcons.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

SettingsSelect::SettingsSelect(QList<Option> options, const QVariant& selection, QWidget* parent)
    : QAbstractButton(parent)
    , optionList(std::move(options))
    , selected(selection)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The Tab key can focus the control but a click doesn't, so the accent outline of paintEvent
    // marks keyboard use.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(shownTitle());
    connect(this, &QAbstractButton::clicked, this, &SettingsSelect::popUp);
}

void SettingsSelect::setSelection(const QVariant& value)
{
    if (value == selected)
        return;
    selected = value;
    setAccessibleDescription(shownTitle());
    // The width depends on the shown title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString SettingsSelect::shownTitle() const
{
    for (const Option& option : optionList) {
        if (option.first == selected)
            return option.second;
    }
    // When no option matches, the title is empty and sizeHint comes down to 42 wide.
    return {};
}

QMenu* SettingsSelect::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setFont(SettingsPalette::body());
    QAction* positioning = nullptr;
    QPointer<SettingsSelect> self(this);
    for (const Option& option : std::as_const(optionList)) {
        QAction* item = menu->addAction(option.second);
        const QVariant value = option.first;
        // The callback holds a guarded pointer and its own copy of the value, so it does nothing
        // once the control is gone and doesn't need the option list.
        MenuAction::attach(item, [self, value] {
            if (self) {
                self->setSelection(value);
                emit self->chosen(value);
            }
        });
        if (option.first == selected) {
            // Only the current item becomes checkable; as each opening builds a new menu, there is
            // no earlier mark to clear.
            item->setCheckable(true);
            item->setChecked(true);
            positioning = item;
        }
    }
    // popUp reads the active action back to learn which item to place over the control. With none,
    // the menu opens with its top at menuPoint.
    if (positioning)
        menu->setActiveAction(positioning);
    return menu;
}

QPoint SettingsSelect::menuPoint() const
{
    return mapToGlobal(QPoint(0, 4));
}

void SettingsSelect::popUp()
{
    QMenu* menu = buildMenu();
    // Without this, each click would leave another menu behind as a child of the control.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The current choice opens over the control, as a native pop-up button does.
    menu->popup(menuPoint(), menu->activeAction());
}

QSize SettingsSelect::sizeHint() const
{
    const QFontMetricsF metrics(SettingsPalette::body());
    // Margin, title, gap, arrow and margin: a title 60 wide gives 102. paintEvent subtracts the
    // same numbers, so change both together.
    const double width = 10 + metrics.horizontalAdvance(shownTitle()) + 8 + 14 + 10;
    return { static_cast<int>(std::ceil(width)), 30 };
}

void SettingsSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    SettingsPalette::paintPanel(painter, QRectF(rect()), 8, SettingsPalette::navyWhite(dark),
        hasFocus() ? Theme::accent() : SettingsPalette::steelCloud(dark));
    painter.setFont(SettingsPalette::body());
    painter.setPen(SettingsPalette::snowInk(dark));
    const QRectF textBox(10, 0, width() - 10 - 8 - 14 - 10, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
    // The 24-unit drawing is scaled into a box of 14, centred in the height: at 30 high it starts
    // at y 8.
    SVGIcon(SettingsIcons::chevronDown(), 24, 14, 1.8)
        .paint(painter, QRectF(width() - 10 - 14, (height() - 14) / 2.0, 14, 14),
            SettingsPalette::fogSlate(dark));
}
