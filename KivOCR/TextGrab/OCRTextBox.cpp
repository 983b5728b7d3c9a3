#include "KivOCR/TextGrab/OCRTextBox.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace OCRTextBoxLocal {

// The gradient over the bottom edge; it takes no clicks.
class BottomFade final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor ground = Ed::background().resolve(this);
        QColor clear = ground;
        clear.setAlphaF(0);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, clear);
        gradient.setColorAt(1, ground);
        painter.fillRect(rect(), gradient);
    }
};

} // namespace OCRTextBoxLocal

OCRTextBox::OCRTextBox(const Style& style, int width, QWidget* parent)
    : QWidget(parent)
    , style(style)
    , boxWidth(width)
{
    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(false);
    // The box paints its own ground; the scroll area and its viewport stay see-through.
    QPalette clear = scroller->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    scroller->setPalette(clear);
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setPalette(clear);
    scroller->viewport()->setAutoFillBackground(false);
    content = new QWidget;
    content->setPalette(clear);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    const int pad = static_cast<int>(style.padding);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(static_cast<int>(style.lineSpacing));
    body = new QLabel(content);
    tailLabel = new QLabel(content);
    for (QLabel* label : { body, tailLabel }) {
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        label->setFont(Theme::nsUIFont(style.fontSize, Theme::Weight::regular));
        if (style.selectable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(label);
    }
    tailLabel->hide();
    scroller->setWidget(content);
    fade = new OCRTextBoxLocal::BottomFade(this);
    fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { fade->setVisible(fadeVisible()); });
    refreshColors();
    relayout();
}

double OCRTextBox::offset() const
{
    return scroller->verticalScrollBar()->value();
}

void OCRTextBox::setText(const QString& text, const std::optional<QString>& tail)
{
    if (text == shownText && tail == shownTail)
        return;
    shownText = text;
    shownTail = tail;
    // An empty box keeps one line of height.
    body->setText(text.isEmpty() && !tail ? QStringLiteral(" ") : text);
    body->setVisible(!text.isEmpty() || !tail);
    tailLabel->setText(tail.value_or(QString()));
    tailLabel->setVisible(tail.has_value());
    relayout();
}

void OCRTextBox::setMuted(bool muted)
{
    style.muted = muted;
    refreshColors();
}

void OCRTextBox::setBoxWidth(int width)
{
    boxWidth = width;
    relayout();
}

void OCRTextBox::refreshColors()
{
    QPalette palette = body->palette();
    palette.setColor(QPalette::WindowText, (style.muted ? Ed::textMuted() : Ed::text()).resolve(this));
    body->setPalette(palette);
    QPalette muted = tailLabel->palette();
    muted.setColor(QPalette::WindowText, Ed::textMuted().resolve(this));
    tailLabel->setPalette(muted);
}

void OCRTextBox::relayout()
{
    const int pad = static_cast<int>(style.padding);
    // Room for a scroll bar is kept only when the text really scrolls.
    int inner = boxWidth - 2 * pad;
    auto measure = [&](int innerWidth) {
        double h = 2 * style.padding;
        int shown = 0;
        for (QLabel* label : { body, tailLabel })
            if (!label->isHidden()) {
                const QFontMetrics metrics(label->font());
                h += metrics
                         .boundingRect(QRect(0, 0, innerWidth, 1 << 24), Qt::TextWordWrap | Qt::AlignLeft,
                             label->text())
                         .height();
                ++shown;
            }
        if (shown == 2)
            h += style.lineSpacing;
        return h;
    };
    measured = measure(inner);
    if (scrolls()) {
        inner -= scroller->verticalScrollBar()->sizeHint().width();
        measured = measure(inner);
    }
    const int height = static_cast<int>(std::ceil(boxHeight()));
    setFixedSize(boxWidth, height);
    scroller->setGeometry(0, 0, boxWidth, height);
    scroller->setVerticalScrollBarPolicy(scrolls() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    content->setFixedSize(inner + 2 * pad, static_cast<int>(std::ceil(measured)));
    fade->setGeometry(1, height - 22 - 1, boxWidth - 2, 22);
    fade->setVisible(fadeVisible());
    fade->raise();
    update();
}

void OCRTextBox::paintEvent(QPaintEvent*)
{
    refreshColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    painter.fillPath(path, Ed::background().resolve(this));
    QColor outline = Ed::line().resolve(this);
    if (style.accent) {
        outline = Theme::lime();
        outline.setAlphaF(0.55f);
    }
    painter.setPen(QPen(outline, 1));
    painter.drawPath(path);
}
