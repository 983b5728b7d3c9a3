/*
 * Works out how large an exported image becomes under a preset, and scales it. scaledSize holds
 * the rule; label and resize both go through it, so for the same input size the text shows the
 * size that is produced.
 */
#include "KivEditor/EditorWindow/ExportSizePreset.h"

#include "KivKit/Language/Lang.h"

#include <algorithm>
#include <cmath>

namespace ExportSizePresets {

int limit(ExportSizePreset preset)
{
    switch (preset) {
    case ExportSizePreset::original:
        return 0;
    case ExportSizePreset::web:
        return 1600;
    case ExportSizePreset::chat:
        return 1280;
    case ExportSizePreset::email:
        return 1000;
    }
    return 0;
}

ExportSizePreset fromIndex(long long index)
{
    switch (index) {
    case 1:
        return ExportSizePreset::web;
    case 2:
        return ExportSizePreset::chat;
    case 3:
        return ExportSizePreset::email;
    default:
        return ExportSizePreset::original;
    }
}

QSize scaledSize(ExportSizePreset preset, QSize size)
{
    const int most = limit(preset);
    const int longest = std::max(size.width(), size.height());
    if (most <= 0 || longest <= most)
        return size;
    // One factor serves both sides: for web, 3200 × 2000 gives 0.5 and 1600 × 1000. A very thin
    // image needs the floor of 1: at 4000 × 1 the factor is 0.4 and the height would round to 0.
    const double factor = double(most) / double(longest);
    const auto side
        = [factor](int value) { return std::max(1, static_cast<int>(std::round(value * factor))); };
    return { side(size.width()), side(size.height()) };
}

QString label(ExportSizePreset preset, QSize size)
{
    QString name;
    switch (preset) {
    case ExportSizePreset::original:
        name = Lang::pick(QStringLiteral("Original"), QStringLiteral("Gốc"));
        break;
    case ExportSizePreset::web:
        name = QStringLiteral("Web");
        break;
    case ExportSizePreset::chat:
        name = QStringLiteral("Chat (Slack, Discord)");
        break;
    case ExportSizePreset::email:
        name = QStringLiteral("Email");
        break;
    }
    const QSize scaled = scaledSize(preset, size);
    return name + QStringLiteral(" · ") + QString::number(scaled.width()) + QStringLiteral(" × ")
        + QString::number(scaled.height()) + QStringLiteral(" px");
}

QImage resize(ExportSizePreset preset, const QImage& image)
{
    const QSize target = scaledSize(preset, image.size());
    if (target == image.size() || image.isNull())
        return image;
    // The target already has the right proportions; keeping the ratio again could take a pixel off
    // a rounded side.
    const QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? image : scaled;
}

double dpi(int scaledWidth, int renderedWidth, double scale)
{
    // A 2000 px render at scale 2 saved at 1600 px gets 1600 × 2 × 72 ÷ 2000 = 115.2 dpi, the same
    // printed width as 2000 px at 144. Below 72 the floor takes over, and the print comes out
    // smaller.
    return std::max(72.0, double(scaledWidth) * scale * 72.0 / double(std::max(renderedWidth, 1)));
}

} // namespace ExportSizePresets
