#include "KivOCR/TextGrab/OCRTextBox.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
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
    // One document for the text and its tail, so that the line spacing holds between every two
    // lines, wrapped or not, and a selection runs across both.
    body = new QTextEdit(content);
    body->setReadOnly(true);
    body->setUndoRedoEnabled(false);
    body->setFrameShape(QFrame::NoFrame);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setLineWrapMode(QTextEdit::FixedPixelWidth);
    body->setPalette(clear);
    body->setAutoFillBackground(false);
    body->viewport()->setAutoFillBackground(false);
    body->document()->setDocumentMargin(0);
    body->document()->setDefaultFont(Theme::nsUIFont(style.fontSize, Theme::Weight::regular));
    body->setTextInteractionFlags(
        style.selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::NoTextInteraction);
    layout->addWidget(body);
    scroller->setWidget(content);
    fade = new OCRTextBoxLocal::BottomFade(this);
    fade->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { fade->setVisible(fadeVisible()); });
    fillDocument();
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
    fillDocument();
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

void OCRTextBox::fillDocument()
{
    QTextDocument* document = body->document();
    document->clear();
    // The empty document takes the width its lines will most likely have, so that they are laid
    // out once as they go in, not again at another width when measured.
    const int lines = static_cast<int>(shownText.count(QLatin1Char('\n'))) + 1 + (shownTail ? 1 : 0);
    const int width = wrapWidth(lines);
    if (body->lineWrapColumnOrWidth() != width || document->textWidth() != width)
        body->setLineWrapColumnOrWidth(width);
    QTextCursor cursor(document);
    // One edit: the document is laid out once for all its lines, not again after each one.
    cursor.beginEditBlock();
    QTextBlockFormat spaced;
    spaced.setLineHeight(style.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(spaced);
    // The text takes the view's colour (muted or not); the tail is always muted.
    const QTextCharFormat plain;
    QTextCharFormat tailFormat;
    tailMuted = Ed::textMuted().resolve(this);
    tailFormat.setForeground(tailMuted);
    bool first = true;
    // Each line keeps its shaped glyphs: a layout otherwise drops them once laid out, and shapes
    // every visible line again on each paint (and the panel repaints whole when Tab changes its
    // height).
    const auto addParagraph = [&](const QString& line, const QTextCharFormat& format) {
        if (!first)
            cursor.insertBlock(spaced, format);
        cursor.block().layout()->setCacheEnabled(true);
        cursor.insertText(line, format);
        first = false;
    };
    // An empty box keeps one line of height.
    if (!shownText.isEmpty() || !shownTail) {
        const QString shown = shownText.isEmpty() ? QStringLiteral(" ") : shownText;
        for (const QString& line : shown.split(QLatin1Char('\n')))
            addParagraph(line, plain);
    }
    if (shownTail)
        addParagraph(*shownTail, tailFormat);
    cursor.endEditBlock();
    // The view's cursor was carried along to the end of the inserted text; at the start, the
    // first show of the box need not lay out every line to bring the cursor into view, and a
    // keyboard selection starts where reading does.
    body->setTextCursor(QTextCursor(document));
}

void OCRTextBox::refreshColors()
{
    QPalette palette = body->palette();
    const QColor text = (style.muted ? Ed::textMuted() : Ed::text()).resolve(this);
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        body->setPalette(palette);
    }
    // The tail's colour is written into the document: a change of appearance writes it again.
    if (shownTail && Ed::textMuted().resolve(this) != tailMuted)
        fillDocument();
}

int OCRTextBox::wrapWidth(int lines) const
{
    // Room for a scroll bar is kept only when the text scrolls. Lines are never lower than the
    // font with the spacing: when the lines alone overflow the box, the text scrolls at every
    // width.
    const int inner = boxWidth - 2 * static_cast<int>(style.padding);
    const double lineFloor = QFontMetricsF(body->document()->defaultFont()).height() - 1 + style.lineSpacing;
    if (2 * style.padding + lines * lineFloor - style.lineSpacing > style.maxHeight + 0.5)
        return inner - scroller->verticalScrollBar()->sizeHint().width();
    return inner;
}

void OCRTextBox::relayout()
{
    const int pad = static_cast<int>(style.padding);
    QTextDocument* document = body->document();
    // The view sets the document's width from its wrap width. Setting a width, even the same
    // one, lays out the whole document again, so an unchanged one is left alone. The spacing
    // follows every line, the last one too: below the last it is no spacing between lines, and
    // the padding alone stands there.
    auto measure = [&](int innerWidth) {
        if (body->lineWrapColumnOrWidth() != innerWidth || document->textWidth() != innerWidth)
            body->setLineWrapColumnOrWidth(innerWidth);
        return 2 * style.padding + std::max(document->size().height() - style.lineSpacing, 0.0);
    };
    // Wrapping only adds lines: text that fits by its lines alone may still scroll once wrapped.
    int inner = wrapWidth(document->blockCount());
    measured = measure(inner);
    if (inner == boxWidth - 2 * pad && scrolls()) {
        inner -= scroller->verticalScrollBar()->sizeHint().width();
        measured = measure(inner);
    }
    body->setFixedSize(inner, static_cast<int>(std::ceil(measured - 2 * style.padding)));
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
