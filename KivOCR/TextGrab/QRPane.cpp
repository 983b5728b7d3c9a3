/*
 * Lists the session's QR payloads in rows built once, in the constructor. Each row has a tag, the
 * payload as selectable text and a Copy button, with an Open button before it when canOpen accepts
 * the payload. Clicks go through the session, either to its copyItem or to the openURL hook of its
 * services.
 */
#include "KivOCR/TextGrab/QRPane.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivOCR/InfoExtractor/InfoItem.h"
#include "KivOCR/TextGrab/ChipButton.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/PaneLabel.h"
#include "KivOCR/TextGrab/PaneRow.h"
#include "KivOCR/TextGrab/TextGrabServices.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

bool QRPane::canOpen(const QString& payload)
{
    // Strict parsing leaves a malformed payload such as "hello world" without a scheme, so it gets
    // no Open button.
    const QUrl url(payload.trimmed(), QUrl::StrictMode);
    return !url.scheme().isEmpty() && InfoItem::isOpenable(url);
}

QRPane::QRPane(OCRSession* s, int width, QWidget* parent)
    : QWidget(parent)
    , session(s)
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    if (!s)
        return;
    for (const QString& payload : s->qrPayloads) {
        auto* row = new PaneRow(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(8);
        auto* tag
            = new PaneLabel(QStringLiteral("QR"), Theme::nsUIFont(13, Theme::Weight::regular), true, row);
        tag->setFixedWidth(40);
        line->addWidget(tag);
        auto* text = new PaneLabel(payload, Theme::nsUIFont(13, Theme::Weight::regular), false, row);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Room for three lines: a line spacing of 16 gives 50 pixels.
        text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 3 + 2);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        line->addWidget(text, 1);
        if (canOpen(payload)) {
            auto* open = new ChipButton(
                Lang::pick(QStringLiteral("Open"), QStringLiteral("Mở")), false, std::nullopt, true, row);
            // The payload is captured by value, as the click comes long after the loop. The
            // session is tested again because it may be gone by then.
            connect(open, &QAbstractButton::clicked, this, [this, payload] {
                if (!session)
                    return;
                if (session->onInteraction)
                    session->onInteraction();
                // With no openURL hook set, the click opens nothing.
                TextGrabServices& services = session->services();
                if (services.openURL)
                    services.openURL(QUrl(payload.trimmed(), QUrl::StrictMode));
            });
            line->addWidget(open);
        }
        auto* copy = new ChipButton(
            Lang::pick(QStringLiteral("Copy"), QStringLiteral("Chép")), false, std::nullopt, true, row);
        connect(copy, &QAbstractButton::clicked, this, [this, payload] {
            if (session)
                session->copyItem(payload, OCRHistoryKind::qr);
        });
        line->addWidget(copy);
        column->addWidget(row);
    }
}
