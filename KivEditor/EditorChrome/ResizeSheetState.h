#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// What the resize sheet holds while it is open: the Width and Height texts in the sheet's unit,
// the aspect lock, the unit and the last percentage chip. The dialog only shows it; nothing is
// written back to the editor until `commit`.
class ResizeSheetState {
public:
    // Lock on, the image's size in the sheet's unit, no chip lit.
    ResizeSheetState(QSizeF pixelSize, double scale, bool unitPx);

    static const QList<double>& percentChips(); // 0.25, 0.5, 0.75, 1.5, 2
    static const QList<double>& widthChips(); // 800, 1280, 1600, 1920, in the sheet's unit
    static QString percentTitle(double factor);
    QString widthTitle(double width) const;

    QSizeF pixelSize() const { return pixels; }
    double scale() const { return pixelsPerPoint; }
    bool unitPx() const { return px; }
    bool lock() const { return locked; }
    const QString& width() const { return w; }
    const QString& height() const { return h; }
    std::optional<double> preset() const { return presetFactor; }
    // 1 when the sheet shows pixels, 1 / scale when it shows points.
    double unitFactor() const;
    QString unitWord() const;
    // "Now 720 × 450 pt".
    QString subtitle() const;

    // Typed text: filtered, then the other side follows when the lock is on.
    void editWidth(const QString& text);
    void editHeight(const QString& text);
    void setLock(bool on);
    void setUnit(bool unitPx);
    void applyPercent(double factor);
    bool isPercentLit(double factor) const;
    void applyWidth(double width);

    // Both fields numbers from 1 to 6,000 pt.
    bool isValid() const;
    // The new size in pixels, unrounded, when valid.
    std::optional<QSizeF> commit() const;

private:
    void follow(bool widthEdited);
    double ratio() const;

    QSizeF pixels;
    double pixelsPerPoint;
    bool px;
    bool locked = true;
    QString w;
    QString h;
    std::optional<double> presetFactor = 1;
};
