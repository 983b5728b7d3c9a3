/*
 * Paints a rounded fill behind one content widget and a thin outline above it. The fill is drawn
 * in the widget's own paint event, the outline by a child layer that is raised again whenever the
 * size, the children or the layout change. Both colours come from functions called at each paint,
 * so a repaint is enough to pick up new ones.
 */
#include "KivKit/UI/HUDBackground.h"

#include "KivKit/UI/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QPainterPath roundedBox(const QRectF& rect, double radius)
{
    QPainterPath path;
    // A stroke one unit wide is centred on its path, so the path is inset by half: in a box 100
    // wide it runs from 0.5 to 99.5 and the stroke fills 0 to 100 without being clipped.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return path;
}

} // namespace

// The outline is drawn over the content, so it lives in a layer above it that takes no input.
class HUDBackground::Outline : public QWidget {
public:
    explicit Outline(HUDBackground* owner)
        : QWidget(owner)
        , owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        HUDBackground::paintOutline(painter, QRectF(rect()), owner->cornerRadius, owner->outline(owner));
    }

private:
    HUDBackground* owner;
};

HUDBackground::HUDBackground(double radius, QWidget* content, QWidget* parent)
    : HUDBackground(
        radius, [](const QWidget*) { return fillColor(); }, [](const QWidget*) { return Theme::steel(); },
        content, parent)
{ }

HUDBackground::HUDBackground(
    double radius, Resolver fill, Resolver outline, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , cornerRadius(radius)
    , fill(std::move(fill))
    , outline(std::move(outline))
{
    outlineLayer = new Outline(this);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Comes last because setContent uses both the layout and the outline layer.
    setContent(content);
}

QColor HUDBackground::fillColor()
{
    QColor color = Theme::night();
    color.setAlphaF(0.92f);
    return color;
}

void HUDBackground::setContent(QWidget* content)
{
    // Setting the same widget again must stop here, or it would be deleted as the old content
    // while still in use.
    if (contentWidget == content)
        return;
    if (contentWidget) {
        layout()->removeWidget(contentWidget);
        // Gone from sight at once: a modal prompt's own event loop may hold back its deletion.
        contentWidget->hide();
        contentWidget->deleteLater();
    }
    contentWidget = content;
    if (contentWidget)
        layout()->addWidget(contentWidget);
    outlineLayer->raise();
}

void HUDBackground::paintFill(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
    painter.restore();
}

void HUDBackground::paintOutline(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(roundedBox(rect, radius), QPen(color, 1));
    painter.restore();
}

void HUDBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFill(painter, QRectF(rect()), cornerRadius, fill(this));
}

void HUDBackground::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline is not in the layout, so nothing else gives it the full size.
    outlineLayer->setGeometry(rect());
    outlineLayer->raise();
}

// Creating the outline itself sends ChildAdded here before outlineLayer is assigned, hence the
// null test.
bool HUDBackground::event(QEvent* event)
{
    // A child added later must not end up above the outline.
    if (outlineLayer && (event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest))
        outlineLayer->raise();
    return QWidget::event(event);
}
