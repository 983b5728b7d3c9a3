/*
 * Sizes and paints the key cap from the inside out: text, face, rim, shadow. The size hint adds
 * the margins that faceRect takes off again, so a change to one needs the same change in the
 * other. Painting starts from the face and derives the rim and shadow from it, going from the back
 * to the front.
 */
#include "KivShell/Onboarding/WelcomeKeyCap.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace WelcomeKeyCapLocal {

// The rim around the face: 1.5 at the top and the sides, 3.5 at the bottom; the shadow's room.
constexpr double rimSide = 1.5;
constexpr double rimBottom = 3.5;
// The widest shadow ring reaches 4 beyond the rim and is moved 2 down, so it needs 4 at the sides
// and 6 below.
constexpr double shadowRoom = 6;

} // namespace WelcomeKeyCapLocal

WelcomeKeyCap::WelcomeKeyCap(const QString& text, bool isCompact, bool isDone, QWidget* parent)
    : QWidget(parent)
    , label(text)
    , compact(isCompact)
    , done(isDone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont WelcomeKeyCap::textFont() const
{
    return Theme::nsMonoFont(compact ? 16 : 24, Theme::Weight::bold);
}

QSize WelcomeKeyCap::sizeHint() const
{
    using namespace WelcomeKeyCapLocal;
    const QFontMetricsF metrics(textFont());
    // A compact cap with a text 30 wide gets a face of 30 + 28 = 58 and a widget of 58 + 3 + 12 =
    // 73.
    const double faceWidth = KitText::singleLineWidth(label, textFont()) + 2 * (compact ? 14 : 24);
    const double faceHeight = metrics.height() + 2 * (compact ? 7 : 11);
    return { int(std::ceil(faceWidth + 2 * rimSide + 2 * shadowRoom)),
        int(std::ceil(faceHeight + rimSide + rimBottom + shadowRoom)) };
}

QRectF WelcomeKeyCap::faceRect() const
{
    using namespace WelcomeKeyCapLocal;
    // The shadow has room at the sides and below, and none at the top.
    const QRectF area = QRectF(rect()).adjusted(shadowRoom, 0, -shadowRoom, -shadowRoom);
    return area.adjusted(rimSide, rimSide, -rimSide, -rimBottom);
}

QColor WelcomeKeyCap::rimColor() const
{
    return done ? Theme::green() : Theme::accent();
}

void WelcomeKeyCap::paintEvent(QPaintEvent*)
{
    using namespace WelcomeKeyCapLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceRect();
    const QRectF rim = face.adjusted(-rimSide, -rimSide, rimSide, rimBottom);
    const double rimRadius = compact ? 9.5 : 12.5;
    const double faceRadius = compact ? 8 : 11;
    // A soft shadow 2 below the key: black at 8 %, spread over about 4.
    for (int ring = 4; ring >= 1; --ring) {
        QPainterPath shadow;
        shadow.addRoundedRect(
            rim.translated(0, 2).adjusted(-ring, -ring, ring, ring), rimRadius + ring, rimRadius + ring);
        // The weights 1 to 4 add up to 10, so the stacked rings come to about 8 % next to the rim:
        // alphas 2, 4, 6 and 8, the outermost being the faintest.
        painter.fillPath(shadow, QColor(0, 0, 0, int(255 * 0.08 * (5 - ring) / 10)));
    }
    QPainterPath rimPath;
    rimPath.addRoundedRect(rim, rimRadius, rimRadius);
    painter.fillPath(rimPath, rimColor());
    // Painted over the rim, the face leaves only a band of it showing, and that is wider at the
    // bottom.
    QPainterPath facePath;
    facePath.addRoundedRect(face, faceRadius, faceRadius);
    painter.fillPath(facePath, Ed::background().resolve(this));
    painter.setPen(Ed::text().resolve(this));
    painter.setFont(textFont());
    painter.drawText(face, Qt::AlignCenter, label);
}
