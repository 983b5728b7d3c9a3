/*
 * Builds the scrolling HUD once and then keeps it in step with its model. The constructor lays out
 * the texts, the Stop button and the progress bar, and connects both the model's changes and
 * language changes to one refresh, which rereads everything and repaints the bar. A click on Stop
 * travels the other way, through the function stored in the model. The view and the bar do not own
 * the model and watch it through guarded pointers, so they can outlast it.
 */
#include "KivCapture/ScrollCapture/ScrollHUDView.h"

#include "KivCapture/ScrollCapture/ScrollHUDModel.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/HUDBackground.h"
#include "KivKit/UI/KbdChip.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ScrollHUDViewLocal {

constexpr int barHeight = 4;

// The track of the progress bar and, over its leading part, the fill.
class ProgressBar : public QWidget {
public:
    // The bar listens to no signal itself: it is repainted when the view's refresh calls update().
    ProgressBar(ScrollHUDModel& model, QWidget* parent)
        : QWidget(parent)
        , model(&model)
    {
        setFixedHeight(barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    double fill() const
    {
        // Worked out from the current width at each call, because the layout decides how wide the
        // bar is.
        return model ? ScrollHUDModel::fillWidth(width(), model->heightPx(), model->limitPx()) : 0;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The corner radius is half the height, 2 for a bar of 4, so the ends are round. The
        // minimum fill of 6 still leaves a straight piece of 2 between them.
        const auto capsule = [&](double w, const QColor& color) {
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, w, height()), height() / 2.0, height() / 2.0);
            painter.fillPath(path, color);
        };
        capsule(width(), Theme::steel());
        capsule(fill(), Theme::sun());
    }

private:
    QPointer<ScrollHUDModel> model;
};

QLabel* label(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* text = new QLabel(parent);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    // Inside a button a label draws with the button's text role.
    palette.setColor(QPalette::ButtonText, color);
    text->setPalette(palette);
    return text;
}

} // namespace ScrollHUDViewLocal

ScrollHUDView::ScrollHUDView(ScrollHUDModel& model, QWidget* parent)
    : QWidget(parent)
    , model(&model)
{
    using namespace ScrollHUDViewLocal;
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(hudWidth);

    // Has no parent yet; it is handed to the backdrop once its content is complete.
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new KivMascotView(KivMood::capturing, 26, false, inner), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title = label(Theme::nsFont(Theme::TextStyle::bodySemibold), Theme::snow(), inner);
    subtitle = label(Theme::nsFont(Theme::TextStyle::caption), Theme::fog(), inner);
    subtitle->setWordWrap(true);
    // Room for two lines from the start, so that a longer line later does not resize the panel.
    subtitle->setFixedHeight(2 * QFontMetrics(subtitle->font()).lineSpacing());
    subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addSpacing(12);

    // The Stop button's label: its word and the Esc key chip.
    stop = new KivButton(QString(), KivButtonKind::secondary, true, 28, inner);
    // The button's own text is empty. Its word and key chip are child widgets in this layout,
    // which is why refresh() has to size the button from the layout.
    auto* stopRow = new QHBoxLayout(stop);
    stopRow->setContentsMargins(12, 0, 12, 0);
    stopRow->setSpacing(6);
    stopLabel = label(Theme::nsUIFont(13, Theme::Weight::semibold), Theme::snow(), stop);
    auto* chip = new KbdChip(QStringLiteral("Esc"), true, stop);
    // Lets the mouse through the word and the chip to the button beneath them.
    stopLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    stopRow->addWidget(stopLabel, 0, Qt::AlignVCenter);
    stopRow->addWidget(chip, 0, Qt::AlignVCenter);
    // The stop function is read at the moment of the click, so it may be set after the view is
    // built. Calling an empty std::function would throw, hence the second test. Here this->model
    // is the guarded member, not the constructor's parameter.
    connect(stop, &QAbstractButton::clicked, this, [this] {
        if (this->model && this->model->stop)
            this->model->stop();
    });
    row->addWidget(stop, 0, Qt::AlignVCenter);
    column->addLayout(row);

    bar = new ProgressBar(model, inner);
    column->addWidget(bar);

    auto* backdrop = new HUDBackground(12, inner, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);

    connect(&model, &ScrollHUDModel::changed, this, &ScrollHUDView::refresh);
    connect(&Lang::shared(), &Lang::currentChanged, this, &ScrollHUDView::refresh);
    // Fills the texts and sizes the button before the panel is placed by its size; otherwise they
    // would stay blank until the first change.
    refresh();
}

void ScrollHUDView::refresh()
{
    // A language change can still arrive after the model has gone.
    if (!model)
        return;
    title->setText(model->title());
    subtitle->setText(model->subtitle());
    stopLabel->setText(Lang::pick(QStringLiteral("Stop"), QStringLiteral("Dừng")));
    stop->setToolTip(Lang::pick(QStringLiteral("Stop scrolling  Esc"), QStringLiteral("Dừng cuộn  Esc")));
    // Comes after the label's new text, since the width of the word depends on the language and
    // the layout's hint has to include it.
    stop->setFixedSize(stop->layout()->sizeHint().width(), 28);
    bar->update();
}

QString ScrollHUDView::titleText() const
{
    return title->text();
}

QString ScrollHUDView::subtitleText() const
{
    return subtitle->text();
}

double ScrollHUDView::progressFill() const
{
    // The cast holds because the constructor stores nothing but a ProgressBar in this field; the
    // header cannot name that type, as it is local to this file.
    return static_cast<const ScrollHUDViewLocal::ProgressBar*>(bar)->fill();
}
