#pragma once

#include <QAbstractButton>
#include <QPointer>

class OCRSession;

// One line about the QR codes found beside the text of a grab; a click copies every payload.
class QRNote : public QAbstractButton {
    Q_OBJECT
public:
    explicit QRNote(OCRSession* session, QWidget* parent = nullptr);

    // "2 QR code: https://…" / "2 mã QR: https://…".
    static QString label(const QStringList& payloads);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<OCRSession> session;
};
