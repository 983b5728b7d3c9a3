#include "KivEditor/EditorChrome/ToolChip.h"

#include "KivKit/EdKbd.h"
#include "KivKit/EditorTokens.h"
#include "KivKit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

ToolChip::ToolChip(QWidget* parent)
    : QWidget(parent)
    , titleLabel(new QLabel(this))
    , keyChip(new EdKbd(QString(), this))
{
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    titleLabel->setFont(Theme::ui(13, Theme::Weight::semibold));
    row->addWidget(titleLabel);
    row->addWidget(keyChip);
}

void ToolChip::setTool(const QString& title, const QString& key, const QString& hint)
{
    if (title == titleLabel->text() && key == keyChip->text())
        return;
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Ed::text().resolve(this));
    titleLabel->setPalette(palette);
    titleLabel->setText(title);
    keyChip->setText(key);
    setToolTip(hint);
    setFixedWidth(sizeHint().width());
}

QString ToolChip::title() const
{
    return titleLabel->text();
}

QString ToolChip::key() const
{
    return keyChip->text();
}

void ToolChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Ed::background().resolve(this));
    painter.strokePath(shape, QPen(Ed::line().resolve(this), 1));
}
