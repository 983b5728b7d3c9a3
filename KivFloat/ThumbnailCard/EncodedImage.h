#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// The bytes of a shot encoded for dragging into another application: PNG, or JPEG by the save
// format setting, with the shot's resolution (72 × scale dpi).
struct EncodedImage {
    QByteArray data;
    QString ext; // "png" or "jpg"

    // A transparent image is always PNG; otherwise the "save.format" setting decides ("auto"
    // picks JPEG for photo-like images) at the "save.jpegQuality" setting, kept within 10…100.
    // None when the encoder fails.
    static std::optional<EncodedImage> make(const QImage& image, bool hasAlpha, double scale);

    // What make would produce now, without encoding: the extension and the JPEG quality (0 for
    // PNG). Lets an encoding made earlier be reused only while the settings still ask for it.
    struct Recipe {
        QString ext;
        int quality = 0;
        double dpi = 72;
        bool operator==(const Recipe&) const = default;
    };
    static Recipe recipe(const QImage& image, bool hasAlpha, double scale);
    static std::optional<EncodedImage> make(const QImage& image, const Recipe& recipe);
};
