/*
 * Builds and paints the bar that reports a sensitivity check, in English or Vietnamese. The
 * constructor turns the hit count into a message, picks the buttons from the count and the
 * uploading flag, then fixes the size from what the row needs. Clicks only call the functions
 * handed in through Actions; the bar neither hides itself nor answers an upload.
 */
#include "KivPlus/Sensitive/SensitiveBar.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace SensitiveBarLocal {

// The bar's close cross: the whole 20 × 24 area takes the click.
class CloseCross : public QAbstractButton {
public:
    explicit CloseCross(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(20, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 24-unit path "M6 6l12 12M18 6L6 18" drawn at 12 points, centred.
        const double unit = 12.0 / 24.0;
        // In the 20 × 24 area the origin is (4, 6), so the first stroke runs from (7, 9) to (13,
        // 15).
        const QPointF origin((width() - 12) / 2.0, (height() - 12) / 2.0);
        painter.setPen(QPen(Ed::textMuted().resolve(this), 1.8 * unit * 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(origin + QPointF(6, 6) * unit, origin + QPointF(18, 18) * unit);
        painter.drawLine(origin + QPointF(18, 6) * unit, origin + QPointF(6, 18) * unit);
    }
};

} // namespace SensitiveBarLocal

QString SensitiveBar::message(int count)
{
    if (Lang::shared().current() == AppLanguage::vi)
        return QStringLiteral("Thấy %1 chỗ nhạy cảm").arg(count);
    // Only a count of 1 takes the singular: 1 gives "item", 0 and 3 give "items".
    return QStringLiteral("Found %1 sensitive %2").arg(count).arg(count == 1 ? "item" : "items");
}

QString SensitiveBar::failureMessage()
{
    return Lang::pick(QStringLiteral("Couldn't check this shot for sensitive info"),
        QStringLiteral("Không kiểm tra được thông tin nhạy cảm trong ảnh"));
}

SensitiveBar::SensitiveBar(int count, bool uploading, Actions actions, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A negative count is the failure signal; 0 would still be worded as a count. On failure
    // hideAll and review stay null, and skip stays null unless uploading, so users of the getters
    // must expect null.
    const bool failed = count < 0;
    messageText = failed ? failureMessage() : message(count);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(new KivMascotView(KivMood::error, 18, false, this), 0, Qt::AlignVCenter);
    auto* label = new PlusLabel(messageText, Theme::nsUIFont(12, Theme::Weight::regular), Ed::text(), this);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addStretch(1);
    const auto button = [&](const QString& title, bool primary, std::function<void()> action) {
        auto* chip = new PlusButton(title, PlusChipStyle { primary, 24 }, this);
        // The handler keeps its own copy of the function, because `actions` is gone once the
        // constructor returns.
        connect(chip, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        return chip;
    };
    if (!failed) {
        hideAll = button(
            Lang::pick(QStringLiteral("Hide all"), QStringLiteral("Che hết")), true, actions.hideAll);
        review = button(
            Lang::pick(QStringLiteral("Review each"), QStringLiteral("Xem từng cái")), false, actions.review);
    }
    if (uploading)
        skip = button(
            Lang::pick(QStringLiteral("Upload as is"), QStringLiteral("Vẫn tải lên")), false, actions.skip);
    close = new SensitiveBarLocal::CloseCross(this);
    close->setToolTip(uploading
            ? Lang::pick(QStringLiteral("Cancel the upload"), QStringLiteral("Huỷ tải lên"))
            : Lang::pick(QStringLiteral("Close"), QStringLiteral("Đóng")));
    connect(close, &QAbstractButton::clicked, this, [action = actions.close] {
        if (action)
            action();
    });
    row->addWidget(close, 0, Qt::AlignVCenter);
    // The failure message is longer than a count; the bar of a failed check takes the upload width.
    // A message that would not fit beside the buttons widens the bar rather than being cut.
    label->setMinimumWidth(label->sizeHint().width());
    // The label's minimum must be set before the row is measured, or a long message would not
    // count. In a menu run a row needing 350 gives 380, and one needing 510 gives 510.
    setFixedWidth(std::max(uploading || failed ? 470 : 380, row->minimumSize().width()));
    setFixedHeight(row->sizeHint().height());
}

void SensitiveBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards, the outline centred on the path stays inside the widget: at width 380
    // the path runs from 0.5 to 379.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    painter.fillPath(shape, Ed::background().resolve(this));
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.drawPath(shape);
}
