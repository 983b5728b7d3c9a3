#pragma once

#include "KivFloat/ThumbnailCard/EncodedImage.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/Shot.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

// What one thumbnail card shows: the shot reduced to at most 400 pixels wide, the countdown,
// the size and format line, the result of the last action and its mood. The card view redraws on
// `changed`. Main thread.
class ThumbnailModel : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailModel(ShotPtr shot, QObject* parent = nullptr);

    const ShotPtr shot;
    // The shot redrawn at max(pixel width / 400, 1) times smaller; laid out at its pixel size.
    const QImage thumbnail;

    double progress() const { return countdownLeft; }
    const QString& info() const { return infoLine; }
    const std::optional<QString>& status() const { return statusText; }
    KivMood mood() const { return currentMood; }

    void setProgress(double value);
    void setInfo(const QString& value);
    void setStatus(std::optional<QString> value);
    void setMood(KivMood value);

    // The encoded bytes of the first drag, reused by later drags.
    std::optional<EncodedImage> encoded;

    // "1920 × 1080".
    static QString sizeText(const QSize& pixels);
    // A file size as a file manager writes it: kilobytes below a megabyte, else megabytes with
    // one decimal (1000-based, C locale): "245 KB", "1.2 MB".
    static QString byteCountText(qint64 bytes);

signals:
    void changed();

private:
    double countdownLeft = 1;
    QString infoLine;
    std::optional<QString> statusText;
    KivMood currentMood = KivMood::saved;
};
