#pragma once

#include <QPointer>
#include <QWidget>

class OCRSession;

// The codes of a grab that read only QR codes or barcodes: one row per payload with Open (for
// links that may be opened) and Copy.
class QRPane : public QWidget {
    Q_OBJECT
public:
    QRPane(OCRSession* session, int width, QWidget* parent = nullptr);
    // Whether a payload is a link the panel offers to open: http, https, mailto and tel only.
    static bool canOpen(const QString& payload);

private:
    QPointer<OCRSession> session;
};
