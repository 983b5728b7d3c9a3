/*
 * Paints one step as a round badge with wrapped text beside it, both styled by the done and
 * current flags. Measuring and painting build the text with the same font and width rule, so the
 * height a layout reserves is the height the text fills.
 */
#include "KivShell/Onboarding/PermissionStepRow.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Onboarding/WelcomeGlyph.h"

#include <QPainter>

#include <cmath>

namespace PermissionStepRowLocal {

constexpr double badge = 22;
constexpr double gap = 10;

} // namespace PermissionStepRowLocal

PermissionStepRow::PermissionStepRow(
    int number, const QString& text, bool isDone, bool isCurrent, QWidget* parent)
    : QWidget(parent)
    , n(number)
    , label(text)
    , done(isDone)
    , current(isCurrent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped text could be cut
    // off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Done comes before current, so a finished step stays green even if it is also the current one.
QColor PermissionStepRow::badgeColor() const
{
    if (done)
        return Theme::green();
    return current ? Theme::accent() : Ed::line().resolve(this);
}

QColor PermissionStepRow::textColor() const
{
    return (done || current ? Ed::text() : Ed::textMuted()).resolve(this);
}

QFont PermissionStepRow::textFont() const
{
    return Theme::nsUIFont(14, current ? Theme::Weight::semibold : Theme::Weight::regular);
}

QSize PermissionStepRow::sizeHint() const
{
    using namespace PermissionStepRowLocal;
    const double textWidth = KitText::singleLineWidth(label, textFont());
    // The natural width puts the text on one line: a text 100.2 wide gives 22 + 10 + 100.2,
    // rounded up to 133.
    return { int(std::ceil(badge + gap + textWidth)),
        heightForWidth(int(std::ceil(badge + gap + textWidth))) };
}

QSize PermissionStepRow::minimumSizeHint() const
{
    // Leaves 60 for the text beside the badge, 92 in all.
    return { int(PermissionStepRowLocal::badge + PermissionStepRowLocal::gap + 60),
        int(PermissionStepRowLocal::badge) };
}

int PermissionStepRow::heightForWidth(int width) const
{
    using namespace PermissionStepRowLocal;
    // At 32 or narrower no room is left for the text, so the width is held at 1 instead of
    // reaching zero or below. The result is at least the badge's height.
    const KitText text(label, textFont(), std::max(1.0, width - badge - gap));
    return int(std::ceil(std::max(badge, text.size().height())));
}

void PermissionStepRow::paintEvent(QPaintEvent*)
{
    using namespace PermissionStepRowLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred on the full height, so beside several lines of text the badge sits at their middle.
    const QRectF disc(0, (height() - badge) / 2.0, badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor());
    painter.drawEllipse(disc);
    if (done) {
        WelcomeGlyph::paint(
            painter, WelcomeGlyph::Kind::checkmark, disc.adjusted(5, 5, -5, -5), Qt::white, 1.6);
    } else {
        painter.setFont(Theme::nsUIFont(12, Theme::Weight::bold));
        painter.setPen(current ? QColor(Qt::white) : Ed::textMuted().resolve(this));
        painter.drawText(disc, Qt::AlignCenter, QString::number(n));
    }
    // Must use the same width as heightForWidth(), or the lines would break differently from what
    // was measured.
    const KitText text(label, textFont(), std::max(1.0, width() - badge - gap));
    text.draw(painter, QPointF(badge + gap, (height() - text.size().height()) / 2.0), textColor());
}
