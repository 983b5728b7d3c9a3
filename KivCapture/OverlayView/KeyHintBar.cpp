/*
 * Lays out and paints one row of key chips with labels, led by a mascot outside text grabs.
 * hints() picks the list from the model's state, sizeHint() measures it and paintEvent() walks it
 * again with the same fonts and spacings. Nothing is kept between the two, so a change to a
 * margin, gap or font has to be made in both. Changes of the model or the language trigger a new
 * measurement and a repaint.
 */
#include "KivCapture/OverlayView/KeyHintBar.h"

#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayView/ChromeFade.h"
#include "KivCapture/OverlayView/OverlayPill.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace KeyHintBarLocal {

QString ctrl(const QString& key)
{
    return KeyCombo::shortcutText(Qt::ControlModifier, key);
}

QFont chipFont()
{
    return Theme::nsMonoFont(11, QFont::Medium);
}

QFont labelFont()
{
    return Theme::nsUIFont(12, QFont::Normal);
}

// The chip is its text plus 6 on either side, then come a gap of 6 and the label. A key 30 wide
// with a label 50 wide gives 30 + 12 + 6 + 50 = 98. paintEvent() advances by the same steps, so
// the two must stay equal.
double hintWidth(const KeyHintBar::Hint& hint)
{
    return QFontMetricsF(chipFont()).horizontalAdvance(hint.key) + 12 + 6
        + QFontMetricsF(labelFont()).horizontalAdvance(hint.label);
}

} // namespace KeyHintBarLocal

using namespace KeyHintBarLocal;

KeyHintBar::KeyHintBar(ChromeModel& model, QWidget* parent)
    : QWidget(parent)
    , model(model)
{
    // Mouse events pass through to whatever lies beneath the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    // A new state can mean a longer or shorter list, so the layout has to ask for sizeHint()
    // again; update() alone would paint the new hints into the old width.
    connect(&model, &ChromeModel::changed, this, [this] {
        updateGeometry();
        update();
    });
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] {
        updateGeometry();
        update();
    });
}

// Text grabs are tested first, so their keys stay up even when window mode is on. The list order
// is the order on screen. withMascot may be null, and otherwise is set on every path.
QList<KeyHintBar::Hint> KeyHintBar::hints(const ChromeModel& model, bool sandboxed, bool* withMascot)
{
    // The literals hold UTF-8 beyond ASCII, hence fromUtf8 for both languages.
    const auto pick = [](const char* en, const char* vi) {
        return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
    };
    const QString esc = QStringLiteral("Esc");
    QList<Hint> list;
    if (model.purpose().isOCR()) {
        if (withMascot)
            *withMascot = false;
        list.append({ pick("Release", "Thả chuột"), pick("Copy now", "Chép ngay") });
        // The paste hint is left out in a sandboxed build, here and in the area list below.
        if (!sandboxed)
            list.append({ ctrl(QStringLiteral("Return")), pick("Copy & paste", "Chép & dán luôn") });
        list.append({ pick("Shift+drag", "Shift+kéo"), pick("Add column / region", "Thêm cột / vùng") });
        list.append({ QStringLiteral("L"), pick("Change language", "Đổi ngôn ngữ") });
        list.append({ ctrl(QStringLiteral("3")), pick("Repeat last area", "Lặp lại vùng cũ") });
        // The third value sets muted, which paints this label in the dimmer colour.
        list.append({ esc, pick("Exit", "Thoát"), true });
        return list;
    }
    if (withMascot)
        *withMascot = true;
    if (model.windowMode()) {
        list.append({ pick("Click", "Bấm"), pick("Capture window", "Chụp cửa sổ") });
        list.append({ QStringLiteral("Alt"), pick("Toggle shadow", "Đổi bóng đổ") });
        list.append({ QStringLiteral("Space"), pick("Back to area", "Quay lại chọn vùng") });
        list.append({ esc, pick("Exit", "Thoát"), true });
        return list;
    }
    list.append({ QStringLiteral("Enter"), pick("Capture", "Chụp") });
    list.append({ ctrl(QStringLiteral("C")), pick("Copy", "Chép luôn") });
    list.append({ ctrl(QStringLiteral("S")), pick("Save", "Lưu luôn") });
    if (!sandboxed)
        list.append({ ctrl(QStringLiteral("Return")), pick("Paste", "Dán luôn") });
    list.append({ QStringLiteral("L"), pick("Loupe", "Kính lúp") });
    list.append({ QStringLiteral("Z"), pick("Hold to zoom 10×", "Giữ để phóng 10×") });
    list.append({ QStringLiteral("Ctrl"), pick("Slow mouse", "Chuột chậm") });
    list.append({ QStringLiteral("↑↓←→"), pick("Nudge 1 px", "Chỉnh 1 px") });
    list.append({ QStringLiteral("C"), pick("Avg colour", "Màu TB") });
    list.append({ esc, pick("Exit", "Thoát"), true });
    return list;
}

QSize KeyHintBar::sizeHint() const
{
    bool mascot = false;
    const QList<Hint> list = hints(model, Distribution::isSandboxed(), &mascot);
    const double spacing = model.purpose().isOCR() ? 16 : 18;
    double width = 0;
    for (const Hint& hint : list)
        width += hintWidth(hint);
    const int items = static_cast<int>(list.size()) + (mascot ? 1 : 0);
    // Gaps lie only between items, and the mascot counts as one. The full area list has 10 hints,
    // so 11 items and 10 gaps: 180, plus 26 for the mascot and 32 for the two side margins, on top
    // of the hint widths.
    width += (mascot ? 26 : 0) + spacing * std::max(0, items - 1) + 32;
    const double chipHeight = QFontMetricsF(chipFont()).height() + 4;
    // The tallest of chip, label and mascot decides, with 10 left above and below.
    const double height
        = std::max({ chipHeight, QFontMetricsF(labelFont()).height(), mascot ? 26.0 : 0.0 }) + 20;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void KeyHintBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Set before the panel is drawn, so background, mascot and hints dim together during a drag.
    painter.setOpacity(model.dragging() ? 0.35 : 1.0);
    OverlayPill::drawPanel(painter, rect(), 12);
    bool mascot = false;
    const QList<Hint> list = hints(model, Distribution::isSandboxed(), &mascot);
    const double spacing = model.purpose().isOCR() ? 16 : 18;
    const double midY = height() / 2.0;
    double x = 16;
    if (mascot) {
        Mascot::draw(painter, KivMood::capturing, QRectF(x, midY - 13, 26, 26), true, false);
        x += 26 + spacing;
    }
    const QFontMetricsF chipMetrics(chipFont());
    const QFontMetricsF labelMetrics(labelFont());
    for (const Hint& hint : list) {
        // Centred on the middle line. The 4 added to the height is 2 above and 2 below the text,
        // matching the offset of the text inside the chip.
        const QRectF chip(x, midY - (chipMetrics.height() + 4) / 2,
            chipMetrics.horizontalAdvance(hint.key) + 12, chipMetrics.height() + 4);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chip, 4, 4);
        painter.fillPath(chipPath, Theme::steel());
        OverlayPill::drawText(painter, chip.topLeft() + QPointF(6, 2), hint.key, chipFont(), Theme::snow());
        x = chip.right() + 6;
        OverlayPill::drawText(painter, QPointF(x, midY - labelMetrics.height() / 2), hint.label, labelFont(),
            hint.muted ? Theme::fog() : Theme::snow());
        x += labelMetrics.horizontalAdvance(hint.label) + spacing;
    }
}
