/*
 * Lays out a title, a subtitle and a row of buttons in a bar of fixed height and paints the ground
 * and the rule beneath them. The constructor sends both texts through the setters, so the
 * subtitle's prefix and visibility are decided in one place.
 */
#include "KivPlus/Kit/PlusHeader.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusLabel.h"

#include <QHBoxLayout>
#include <QPainter>

PlusHeader::PlusHeader(
    const QString& title, const QString& subtitle, const QList<QWidget*>& trailing, QWidget* parent)
    : QWidget(parent)
    , titleLabel(new PlusLabel(QString(), Theme::ui(14, Theme::Weight::semibold), Ed::text(), this))
    , subtitleLabel(new PlusLabel(QString(), Theme::ui(12, Theme::Weight::regular), Ed::textMuted(), this))
{
    setFixedHeight(barHeight + 1);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the row centred in the bar itself, above the rule.
    row->setContentsMargins(14, 0, 14, 1);
    row->setSpacing(8);
    row->addWidget(titleLabel);
    row->addWidget(subtitleLabel);
    row->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QWidget* widget : trailing) {
        // The header becomes the parent of the passed widgets and deletes them with itself;
        // entries must not be null.
        widget->setParent(this);
        buttons->addWidget(widget);
    }
    row->addLayout(buttons);
    setTitle(title);
    setSubtitle(subtitle);
}

void PlusHeader::setTitle(const QString& title)
{
    titleLabel->setText(title);
}

void PlusHeader::setSubtitle(const QString& subtitle)
{
    subtitleLabel->setText(subtitle.isEmpty() ? QString() : QStringLiteral("· ") + subtitle);
    subtitleLabel->setVisible(!subtitle.isEmpty());
}

QString PlusHeader::title() const
{
    return titleLabel->text();
}

QString PlusHeader::shownSubtitle() const
{
    // isHidden reports an explicit hide, whereas isVisible is also false before the window is
    // shown.
    return subtitleLabel->isHidden() ? QString() : subtitleLabel->text();
}

void PlusHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), barHeight), Ed::background().resolve(this));
    painter.fillRect(QRect(0, barHeight, width(), 1), Ed::line().resolve(this));
}
