/*
 * Builds and paints a rounded banner with a key cap, a text and, for the onboarding kind, a close
 * button. The kind given to the constructor decides margins, font weight, outline and the way out:
 * a click on the cross or a timer. Both ways only call the dismiss function, which has to take the
 * banner away, as the view never hides itself. The text is made once from the settings, so a later
 * change of them needs a new banner.
 */
#include "KivEditor/EditorChrome/EditorEscHintView.h"

#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace EditorEscHintViewLocal {

// The "xmark" close glyph in a 20 × 20 square, clickable as a whole.
class CloseGlyph : public QAbstractButton {
public:
    explicit CloseGlyph(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(20, 20);
        // A click on the cross leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Ed::textMuted().resolve(this), 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const QRectF box(6.5, 6.5, 7, 7);
        painter.drawLine(box.topLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomLeft());
    }
};

} // namespace EditorEscHintViewLocal

EditorEscHintView::EditorEscHintView(
    EditorEscHintKind kind, std::function<void()> dismiss, KitClock& clock, QWidget* parent)
    : QWidget(parent)
    , hintKind(kind)
    , label(new QLabel(this))
{
    const bool onboarding = kind == EditorEscHintKind::onboarding;
    const int m = shadowMargin;
    auto* row = new QHBoxLayout(this);
    // The shadow's room is part of the widget, so it is added to each inset: the onboarding banner
    // gets 12 + 8 = 20 px at the sides and 7 + 8 = 15 px above and below.
    row->setContentsMargins(12 + m, (onboarding ? 7 : 5) + m, 12 + m, (onboarding ? 7 : 5) + m);
    row->setSpacing(8);
    row->addWidget(new EdKbd(QStringLiteral("Esc"), this), 0, Qt::AlignVCenter);
    label->setText(ChromeText::escHintText(kind, AppSettings::shared().escBehavior()));
    label->setFont(Theme::ui(12, onboarding ? Theme::Weight::medium : Theme::Weight::regular));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Ed::text().resolve(parent ? parent : this));
    label->setPalette(palette);
    row->addWidget(label, 1, Qt::AlignVCenter);
    if (onboarding) {
        closer = new EditorEscHintViewLocal::CloseGlyph(this);
        closer->setToolTip(Lang::pick(QStringLiteral("Dismiss"), QStringLiteral("Đóng gợi ý")));
        // The function is copied into the lambda, which outlives the constructor. An empty one is
        // skipped, since calling an empty std::function throws.
        connect(closer, &QAbstractButton::clicked, this, [dismiss] {
            if (dismiss)
                dismiss();
        });
        row->addWidget(closer, 0, Qt::AlignVCenter);
    } else {
        // Clicks reach whatever lies beneath; the dismissal is not cancelled when the banner goes
        // earlier (the dismiss given holds its window weakly).
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The lambda captures no pointer to the banner, so it can still run after the banner is
        // deleted.
        clock.after(firstRunSeconds, [dismiss] {
            if (dismiss)
                dismiss();
        });
    }
}

QString EditorEscHintView::text() const
{
    return label->text();
}

int EditorEscHintView::heightForWidth(int width) const
{
    // The label wraps, so the height depends on the width. The layout's total includes its margins
    // and with them the shadow's room.
    return layout()->totalHeightForWidth(width);
}

void EditorEscHintView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = shadowMargin;
    const QRectF capsule = QRectF(rect()).adjusted(m, m, -m, -m);
    // A soft shadow 3 px below: black at about 10 %, spread over the margin.
    for (int i = 0; i < 4; ++i) {
        QPainterPath ring;
        const double grow = 1 + i * 1.5;
        ring.addRoundedRect(
            capsule.translated(0, 3).adjusted(-grow, -grow, grow, grow), 10 + grow, 10 + grow);
        painter.fillPath(ring, QColor(0, 0, 0, 6));
    }
    QPainterPath shape;
    // The half pixel centres the 1 px outline on whole pixels.
    shape.addRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = Ed::background().resolve(this);
    fill.setAlphaF(0.95);
    painter.fillPath(shape, fill);
    QColor outline = Ed::line().resolve(this);
    if (hintKind == EditorEscHintKind::onboarding) {
        outline = Theme::accent();
        outline.setAlphaF(0.65);
    }
    painter.strokePath(shape, QPen(outline, 1));
}
