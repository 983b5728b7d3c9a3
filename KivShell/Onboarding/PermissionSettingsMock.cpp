/*
 * Paints a miniature settings window with two switch rows and, while access is missing, moves an
 * arrow towards the upper switch. The granted flag is set at construction and decides whether an
 * animation exists at all; painting derives the switch, ring and arrow from it. The animation is
 * started on show and stopped on hide, and each step writes nudgeValue and asks for a repaint.
 * sizeHint(), switchRect() and paintEvent() stack the same heights from the top down, so a change
 * to the layout has to reach all three.
 */
#include "KivShell/Onboarding/PermissionSettingsMock.h"

#include "KivKit/CaptureEnums.h"
#include "KivKit/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Onboarding/WelcomeGlyph.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace PermissionSettingsMockLocal {

constexpr double mockWidth = 220;
// Space above the dots, the dots themselves and space below: 18.
constexpr double titleBarHeight = 7 + 7 + 4;
// The 9 and 20 are the icon's top offset and size in paintRow(), giving 38.
constexpr double rowHeight = 9 + 20 + 9;

// A function rather than a constant, because the font can only be measured once the application
// object exists.
double headingHeight()
{
    return 6 + QFontMetricsF(Theme::nsUIFont(13, Theme::Weight::bold)).height() + 6;
}

} // namespace PermissionSettingsMockLocal

PermissionSettingsMock::PermissionSettingsMock(bool isGranted, QWidget* parent)
    : QWidget(parent)
    , granted(isGranted)
{
    // Called from the constructor, this resolves to the class's own sizeHint(), which uses no
    // members.
    setFixedSize(sizeHint());
    setAccessibleName(Lang::pick(QStringLiteral("System settings, Screen capture: switch Vantle on"),
        QStringLiteral("Cài đặt hệ thống, Chụp màn hình: bật công tắc Vantle")));
    if (!granted) {
        // The arrow keeps sliding towards the switch and back, 0.7 s each way.
        auto* group = new QSequentialAnimationGroup(this);
        // The second leg ends at the value where the first begins, so the loop repeats without a
        // jump.
        for (const auto& [from, to] : { std::pair { 0.0, 1.0 }, std::pair { 1.0, 0.0 } }) {
            auto* leg = new QVariantAnimation(group);
            leg->setStartValue(from);
            leg->setEndValue(to);
            leg->setDuration(700);
            leg->setEasingCurve(QEasingCurve::InOutQuad);
            connect(leg, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                nudgeValue = value.toDouble();
                update();
            });
            group->addAnimation(leg);
        }
        // -1 repeats until stopped. The group isn't started here; showEvent() does that.
        group->setLoopCount(-1);
        animation = group;
    }
}

// False when granted, as there is no animation then, and also while the widget is hidden.
bool PermissionSettingsMock::isNudging() const
{
    return animation && animation->state() == QAbstractAnimation::Running;
}

QSize PermissionSettingsMock::sizeHint() const
{
    using namespace PermissionSettingsMockLocal;
    // 18 + 38 + 1 + 38 = 95 plus the measured heading; the 1 is the line between the rows.
    return { int(mockWidth), int(std::ceil(titleBarHeight + headingHeight() + rowHeight + 1 + rowHeight)) };
}

void PermissionSettingsMock::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animation && animation->state() != QAbstractAnimation::Running)
        animation->start();
}

void PermissionSettingsMock::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Ends the repaints while nothing is visible. As it is stopped and not paused, the next show
    // runs the cycle from its beginning.
    if (animation)
        animation->stop();
}

// Repeats the toggle placement of paintRow() for the upper row and must change with it: x is 220 -
// 12 - 30 = 178, and y is (38 - 17) / 2 = 10.5 below the row's top.
QRectF PermissionSettingsMock::switchRect() const
{
    using namespace PermissionSettingsMockLocal;
    const double top = titleBarHeight + headingHeight();
    return { mockWidth - 12 - 30, top + (rowHeight - 17) / 2.0, 30, 17 };
}

void PermissionSettingsMock::paintSwitch(QPainter& painter, const QRectF& frame, bool on, bool ring)
{
    QColor track = Ed::textMuted().resolve(this);
    track.setAlphaF(0.35);
    QPainterPath capsule;
    capsule.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    painter.fillPath(capsule, on ? Theme::green() : track);
    // A 17 high switch gets a 14 wide knob with 1.5 around it. In a 30 wide frame the knob starts
    // at 1.5 when off and at 30 - 1.5 - 14 = 14.5 when on.
    const double knob = frame.height() - 3;
    const QRectF knobRect(
        on ? frame.right() - 1.5 - knob : frame.left() + 1.5, frame.top() + 1.5, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(255 * 0.15)));
    // A slightly larger, lowered dark circle goes under the white knob, leaving a thin shadow at
    // its edge.
    painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    if (ring) {
        const QRectF outer = frame.adjusted(-2.5, -2.5, 2.5, 2.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::accent(), 1.5));
        painter.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    }
}

// With own set it draws the program's icon and name; otherwise plain blocks stand for both. The
// arrow, the ring and a switch that is on can appear only in the own row.
void PermissionSettingsMock::paintRow(QPainter& painter, const QRectF& row, bool own)
{
    const QRectF icon(row.left() + 12, row.top() + 9, 20, 20);
    const QColor line = Ed::line().resolve(this);
    if (own) {
        // Without a window icon the mascot is drawn in the same place.
        const QIcon appIcon = QApplication::windowIcon();
        if (!appIcon.isNull())
            appIcon.paint(&painter, icon.toRect());
        else
            Mascot::draw(painter, KivMood::ready, icon);
        painter.setFont(Theme::nsUIFont(13, Theme::Weight::semibold));
        painter.setPen(Ed::text().resolve(this));
        painter.drawText(QRectF(icon.right() + 7, row.top(), 100, row.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vantle"));
    } else {
        QPainterPath placeholder;
        placeholder.addRoundedRect(icon, 4, 4);
        placeholder.addRoundedRect(QRectF(icon.right() + 7, row.center().y() - 3, 54, 6), 2, 2);
        painter.fillPath(placeholder, line);
    }
    QRectF toggle(row.right() - 12 - 30, row.top() + (row.height() - 17) / 2.0, 30, 17);
    if (own && !granted) {
        // A nudge of 0 gives -5, 0.5 gives -2.5 and 1 gives 0. At 1 the arrow's box ends 7 before
        // the switch, its left edge at 178 - 7 - 14 = 157.
        const double shift = -5 * (1 - nudgeValue);
        WelcomeGlyph::paint(painter, WelcomeGlyph::Kind::arrowRight,
            QRectF(toggle.left() - 7 - 14 + shift, row.center().y() - 7, 14, 14), Theme::accent(), 1.6);
    }
    paintSwitch(painter, toggle, own && granted, own && !granted);
}

void PermissionSettingsMock::paintEvent(QPaintEvent*)
{
    using namespace PermissionSettingsMockLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 9, 9);
    painter.fillPath(shape, Ed::background().resolve(this));
    // The clip keeps the row highlight and the dividing line, which reach the window's edge,
    // inside the rounded corners.
    painter.save();
    painter.setClipPath(shape);

    // The window's three controls.
    const QColor controls[] = { QColor::fromRgbF(1.0, 0.37, 0.34), QColor::fromRgbF(1.0, 0.74, 0.18),
        QColor::fromRgbF(0.16, 0.79, 0.25) };
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(controls[i]);
        painter.drawEllipse(QRectF(8 + i * 11, 7, 7, 7));
    }
    double y = titleBarHeight;
    painter.setFont(Theme::nsUIFont(13, Theme::Weight::bold));
    painter.setPen(Ed::text().resolve(this));
    // Subtracting 12 takes off the padding above and below, leaving the font's own height.
    painter.drawText(QRectF(10, y + 6, mockWidth - 20, headingHeight() - 12),
        Qt::AlignLeft | Qt::AlignVCenter,
        Lang::pick(QStringLiteral("Screen capture"), QStringLiteral("Chụp màn hình")));
    y += headingHeight();

    const QRectF own(0, y, mockWidth, rowHeight);
    QColor highlight = Theme::accent();
    highlight.setAlphaF(0.07);
    painter.fillRect(own, highlight);
    paintRow(painter, own, true);
    y += rowHeight;
    painter.fillRect(QRectF(10, y, mockWidth - 10, 1), Ed::line().resolve(this));
    y += 1;
    // Fades the whole second row at once, switch included; it is reset so that nothing later is
    // faded.
    painter.setOpacity(0.45);
    paintRow(painter, QRectF(0, y, mockWidth, rowHeight), false);
    painter.setOpacity(1);
    // The clip has to go before the outline is drawn, since it would cut off the outer half of the
    // pen.
    painter.restore();
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
