/*
 * A line edit that paints its own rounded panel and lets QLineEdit draw only the text and cursor
 * on top. Whenever a readable value is set from code or the field loses focus, the cursor returns
 * to the start so that the beginning of a long value shows.
 */
#include "KivShell/Settings/SettingsField.h"

#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QPainter>
#include <QPainterPath>

SettingsField::SettingsField(
    const QString& placeholder, const QString& text, Options options, QWidget* parent)
    : QLineEdit(text, parent)
{
    setPlaceholderText(placeholder);
    setFrame(false);
    setAlignment(options.alignment | Qt::AlignVCenter);
    setFont(
        options.mono ? Theme::nsMonoFont(options.monoSize, Theme::Weight::medium) : SettingsPalette::body());
    // Has to come before showBeginning at the end, which checks the echo mode.
    if (options.secure)
        setEchoMode(QLineEdit::Password);
    setTextMargins(10, 0, 10, 0);
    setFixedSize(static_cast<int>(options.width), 30);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    const bool dark = Appearance::isDark(parent ? parent : this);
    QPalette colors = palette();
    colors.setColor(QPalette::Text, SettingsPalette::snowInk(dark));
    // An opaque base would cover the panel painted underneath.
    colors.setColor(QPalette::Base, Qt::transparent);
    QColor placeholderColor = SettingsPalette::fogSlate(dark);
    colors.setColor(QPalette::PlaceholderText, placeholderColor);
    setPalette(colors);
    showBeginning();
}

void SettingsField::showBeginning()
{
    // A value longer than the field shows its beginning, not its end; a hidden secret has nothing
    // to read, and new typing goes on at its end.
    if (echoMode() == QLineEdit::Normal)
        setCursorPosition(0);
}

void SettingsField::showValue(const QString& value)
{
    // Leaving early on equal text keeps the cursor and any selection where they are.
    if (value == text())
        return;
    setText(value);
    if (!hasFocus())
        showBeginning();
}

void SettingsField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Back to the beginning once the user is done with it.
    showBeginning();
}

void SettingsField::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLineEdit starts its own, since a widget can
        // have only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        SettingsPalette::paintPanel(painter, QRectF(rect()), 8, SettingsPalette::navyWhite(dark),
            hasFocus() ? Theme::accent() : SettingsPalette::steelCloud(dark));
    }
    QLineEdit::paintEvent(event);
}
