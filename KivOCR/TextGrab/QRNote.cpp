/*
 * Shows a dot and one muted line with the number of QR payloads and the first of them, read from
 * the session at each paint. A click copies the payloads through the session, joined by newlines.
 * The session is held by a weak pointer; once it is gone, no text is drawn and clicks do nothing.
 */
#include "KivOCR/TextGrab/QRNote.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivOCR/TextGrab/OCRSession.h"

#include <QPainter>

QRNote::QRNote(OCRSession* s, QWidget* parent)
    : QAbstractButton(parent)
    , session(s)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(Lang::pick(
        QStringLiteral("Click to copy the QR content"), QStringLiteral("Bấm để chép nội dung mã QR")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(260);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (session && !session->qrPayloads.isEmpty())
            session->copyItem(session->qrPayloads.join(u'\n'), OCRHistoryKind::qr);
    });
}

QString QRNote::label(const QStringList& payloads)
{
    const QString count = QString::number(payloads.size());
    // Gives an empty string for an empty list.
    const QString first = payloads.value(0);
    return Lang::pick(
        count + QStringLiteral(" QR code: ") + first, count + QStringLiteral(" mã QR: ") + first);
}

QSize QRNote::sizeHint() const
{
    const QFontMetrics metrics(Theme::nsUIFont(11, Theme::Weight::regular));
    const QString text = session ? label(session->qrPayloads) : QString();
    // 14 is where paintEvent starts the text, after the dot. A text 300 wide gives min(260, 314) =
    // 260 and is elided.
    return { std::min(260, 14 + metrics.horizontalAdvance(text)), std::max(14, metrics.height()) };
}

void QRNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::lime());
    painter.drawEllipse(QRectF(0, mid - 4, 8, 8));
    const QFont font = Theme::nsUIFont(11, Theme::Weight::regular);
    painter.setFont(font);
    painter.setPen(Ed::textMuted().resolve(this));
    const QRect textRect(14, 0, width() - 14, height());
    const QString text = session ? label(session->qrPayloads) : QString();
    // Cutting the middle keeps both the count and the end of a long payload readable.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(font).elidedText(text, Qt::ElideMiddle, textRect.width()));
}
