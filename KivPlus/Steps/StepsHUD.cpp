/*
 * Shows the state of a running recording in a small bar and lets the user end it. The bar keeps no
 * count of its own: refresh() reads the recorder's steps and the current language, and runs on
 * construction and whenever either changes. Finish only calls the recorder's stop(), which in turn
 * takes down the panel that holds this bar.
 */
#include "KivPlus/Steps/StepsHUD.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Steps/StepsRecorder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace StepsHUDLocal {

// The red dot before the count.
class RecordingDot : public QWidget {
public:
    explicit RecordingDot(QWidget* parent)
        : QWidget(parent)
    {
        // A bare QWidget has no size hint, so without a fixed size the layout would give the dot
        // no room.
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::nsMarkRed());
        painter.drawEllipse(rect());
    }
};

} // namespace StepsHUDLocal

StepsHUD::StepsHUD(StepsRecorder& recorder, QWidget* parent)
    : QWidget(parent)
    , recorder(recorder)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    row->addWidget(new StepsHUDLocal::RecordingDot(this), 0, Qt::AlignVCenter);
    count = new PlusLabel(QString(), Theme::nsUIFont(12, Theme::Weight::semibold), Ed::text(), this);
    hint = new PlusLabel(QString(), Theme::nsUIFont(12, Theme::Weight::regular), Ed::textMuted(), this);
    finish = new PlusButton(QString(), PlusChipStyle { true, 24 }, this);
    row->addWidget(count, 0, Qt::AlignVCenter);
    row->addWidget(hint, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(finish, 0, Qt::AlignVCenter);
    // The button outlives this call: stop() hides the panel and leaves its deletion to the event
    // loop. The member is named through this because the constructor's parameter hides it.
    connect(finish, &QAbstractButton::clicked, this, [this] { this->recorder.stop(); });
    // With this bar as the receiver, Qt drops both connections when the bar is destroyed, while
    // the recorder and the language object live on.
    connect(&recorder, &StepsRecorder::stepsChanged, this, &StepsHUD::refresh);
    connect(&Lang::shared(), &Lang::currentChanged, this, &StepsHUD::refresh);
    refresh();
}

QString StepsHUD::countText(int steps)
{
    return Lang::pick(QStringLiteral("Recording · "), QStringLiteral("Đang ghi · "))
        + Lang::count(steps, QStringLiteral("step"), QStringLiteral("steps"), QStringLiteral("bước"));
}

QString StepsHUD::countText() const
{
    return count->text();
}

QString StepsHUD::hintText() const
{
    return hint->text();
}

// The order matters: the texts change first, then the layout is made to recalculate at once, and
// only then is its width read. Otherwise the bar would take the width of the old texts. The height
// stays at 40.
void StepsHUD::refresh()
{
    count->setText(countText(static_cast<int>(recorder.steps().size())));
    hint->setText(StepsRecorder::hudHint());
    finish->setText(Lang::pick(QStringLiteral("Finish"), QStringLiteral("Xong")));
    finish->updateGeometry();
    layout()->activate();
    setFixedSize(QSize(layout()->sizeHint().width(), 40));
}

void StepsHUD::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that the 1-pixel outline falls on whole pixels inside the widget:
    // at height 40 the path runs from 0.5 to 39.5. The corners outside it stay transparent.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, Ed::surface().resolve(this));
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.drawPath(shape);
}
