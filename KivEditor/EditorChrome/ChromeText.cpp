/*
 * Pure functions that turn model values into display text and sizes. They hold no state; the
 * wording follows the language Lang::pick finds at the time of the call, so a caller has to ask
 * again after a language change.
 */
#include "KivEditor/EditorChrome/ChromeText.h"

#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ChromeText {

QString keys(Qt::KeyboardModifiers modifiers, const QString& key)
{
    return KeyCombo::shortcutText(modifiers, key);
}

QString zoomPercent(double zoom)
{
    // std::round takes halves away from zero, unlike printf's banker-style results.
    return QString::number(qint64(std::round(zoom * 100))) + u'%';
}

QString sizeCaption(double scale)
{
    // Converting infinity or NaN to an integer is undefined, so those read as 1. A scale of 2.75
    // shows 2.
    const qint64 whole = std::isfinite(scale) ? qint64(std::trunc(scale)) : 1;
    return Lang::pick(QStringLiteral("Size · @"), QStringLiteral("Kích thước · @")) + QString::number(whole)
        + u'x';
}

QString coordinateText(const std::optional<QPointF>& cursor, const std::optional<QString>& boxText,
    const std::function<int(double)>& length)
{
    QStringList parts;
    // Both coordinates pass through `length`, which decides the rounding too, as it returns whole
    // numbers.
    if (cursor)
        parts << QStringLiteral("x %1 · y %2").arg(length(cursor->x())).arg(length(cursor->y()));
    if (boxText)
        parts << *boxText;
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

bool showsUnsavedBadge(bool hasPackage, bool dirty)
{
    return !hasPackage || dirty;
}

QString escHintText(EditorEscHintKind kind, EscBehavior behavior)
{
    // The onboarding text is the same for each Esc setting, so it is chosen before the setting is
    // looked at.
    if (kind == EditorEscHintKind::onboarding)
        return Lang::pick(QStringLiteral("Press Esc to copy the image, ready to paste anywhere"),
            QStringLiteral("Nhấn Esc là ảnh đã được copy, dán vào đâu cũng được"));
    switch (behavior) {
    case EscBehavior::close:
        return Lang::pick(QStringLiteral("Esc = close window"), QStringLiteral("Esc = đóng cửa sổ"));
    case EscBehavior::saveAndClose:
        return Lang::pick(QStringLiteral("Esc = save and close"), QStringLiteral("Esc = lưu và đóng"));
    case EscBehavior::copyAndClose:
        // Leaves the switch for the final return, which also answers for a value outside the enum.
        break;
    }
    return Lang::pick(QStringLiteral("Esc = copy and close"), QStringLiteral("Esc = copy và đóng"));
}

QSizeF dragImageSize(const QSize& pixels)
{
    const double w = pixels.width();
    const double h = pixels.height();
    // The smaller ratio makes the longer side 96: 1920 × 1080 gives 0.05 and 96 × 54. Small images
    // grow as well, and 3000 × 100 would be 3.2 high but is raised to 16, giving up its
    // proportions. The 1.0 floor avoids dividing by zero for an empty image, which comes out as 16
    // × 16.
    const double s = std::min(96.0 / std::max(w, 1.0), 96.0 / std::max(h, 1.0));
    return { std::max(16.0, w * s), std::max(16.0, h * s) };
}

} // namespace ChromeText
