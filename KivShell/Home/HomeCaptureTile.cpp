/*
 * Draws one tile as two stacked buttons inside a widget that paints the common background,
 * separator and outline. Both buttons are TilePart objects told apart by a flag, and their clicks
 * go out as runClicked and keyClicked. The tile and its parts hold separate copies of the state
 * and do not change them, so a new state needs a new tile. Only the hover of a part changes, and
 * the tile reads it when painting the outline.
 */
#include "HomeCaptureTile.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Home/HomeParts.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace HomeCaptureTileLocal {

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// A part of the tile that keeps its own hover and lets the tile repaint its outline.
class TilePart : public QAbstractButton {
public:
    TilePart(const HomeTileState& state, bool keyPart, QWidget* parent)
        : QAbstractButton(parent)
        , tile(state)
        , isKey(keyPart)
    {
        setFocusPolicy(Qt::NoFocus);
        // The two heights and the one-pixel separator add up to the tile's fixed 82: 54 + 1 + 27.
        setFixedHeight(isKey ? 27 : 54);
        if (isKey)
            setToolTip(Lang::pick(QStringLiteral("Click, then press the new shortcut"),
                QStringLiteral("Nhấp rồi nhấn phím tắt mới")));
        else
            setEnabled(tile.enabled);
    }
    bool hover = false;

protected:
    void enterEvent(QEnterEvent*) override { setHover(true); }
    void leaveEvent(QEvent*) override { setHover(false); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isKey)
            paintKey(p);
        else
            paintRun(p);
    }

private:
    // The tile's outline depends on this flag too, so the parent has to repaint along with the
    // part.
    void setHover(bool on)
    {
        hover = on;
        update();
        if (parentWidget())
            parentWidget()->update();
    }
    void paintRun(QPainter& p)
    {
        const bool lit = hover && tile.enabled;
        if (lit)
            p.fillRect(rect(), faded(Theme::accent(), 0.08));
        // Set after the hover fill, so that it dims only the icon and title of a disabled tile.
        p.setOpacity(tile.enabled ? 1.0 : 0.45);
        const QFont font = Theme::ui(12, Theme::Weight::semibold);
        const double textHeight = QFontMetricsF(font).height();
        // Centres icon, gap and title as one block. With a text height of 16 the block is 44 high,
        // which leaves 5 above it in a part 54 high.
        const double top = (height() - (22 + 6 + textHeight)) / 2;
        const QRectF iconRect(width() / 2.0 - 11, top, 22, 22);
        SVGIcon(tile.icon, 24, 22, 1.8).paint(p, iconRect, lit ? Theme::accent() : Ed::text().resolve(this));
        p.setFont(font);
        p.setPen(Ed::text().resolve(this));
        const QRectF textRect(2, iconRect.bottom() + 6, width() - 4, textHeight);
        p.drawText(textRect, Qt::AlignCenter,
            QFontMetricsF(font).elidedText(tile.title, Qt::ElideRight, textRect.width()));
    }
    // Paints the label centred, with a pencil beside it on hover. Recording takes precedence over
    // a warning for the colour and hides the pencil.
    void paintKey(QPainter& p)
    {
        if (tile.recording || hover)
            p.fillRect(rect(), faded(Theme::accent(), 0.12));
        const QString label = HomeCaptureTile::keyLabel(tile);
        const bool showsKey = !tile.recording && !tile.key.isEmpty();
        // The monospaced font is for real key names; the prompts "Type keys…" and "Set key" use
        // the interface font.
        const QFont font
            = showsKey ? Theme::mono(11, Theme::Weight::medium) : Theme::ui(11, Theme::Weight::medium);
        const QColor color = tile.recording ? Theme::accent()
            : tile.warning                  ? Ed::warning().resolve(this)
                                            : Ed::textMuted().resolve(this);
        const bool pencil = hover && !tile.recording;
        const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
        // The pencil takes 14 pixels, a gap of 5 and a width of 9, and is centred together with
        // the label. In a part 100 wide, a label of 40 starts at 30 without the pencil and at 23
        // with it.
        const double total = textWidth + (pencil ? 5 + 9 : 0);
        const double left = std::max(2.0, (width() - total) / 2);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(left, 0, std::min(textWidth, width() - 4.0), height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(label, Qt::ElideRight, width() - 4.0));
        if (pencil) {
            p.save();
            p.translate(left + textWidth + 5, (height() - 9) / 2.0);
            // The pencil's points lie in a 24-unit square shrunk to 9 pixels, and the pen shrinks
            // with them, from 2.4 to 0.9. The saved painter state is restored afterwards.
            p.scale(9.0 / 24, 9.0 / 24);
            p.setPen(QPen(Theme::accent(), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolygon(QPolygonF({ { 4, 20 }, { 5, 15.5 }, { 16, 4.5 }, { 19.5, 8 }, { 8.5, 19 } }));
            p.restore();
        }
    }

    HomeTileState tile;
    bool isKey;
};

} // namespace HomeCaptureTileLocal

// Recording is tested first, so the prompt replaces the old shortcut while a new one is awaited.
QString HomeCaptureTile::keyLabel(const HomeTileState& state)
{
    if (state.recording)
        return Lang::pick(QStringLiteral("Type keys…"), QStringLiteral("Gõ phím…"));
    if (state.key.isEmpty())
        return Lang::pick(QStringLiteral("Set key"), QStringLiteral("Đặt phím"));
    return state.key;
}

HomeCaptureTile::HomeCaptureTile(const HomeTileState& state, QWidget* parent)
    : QWidget(parent)
    , tile(state)
    , run(new HomeCaptureTileLocal::TilePart(state, false, this))
    , key(new HomeCaptureTileLocal::TilePart(state, true, this))
{
    setFixedHeight(82);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(run);
    // Reserves the row between the parts; paintEvent() fills it at y = 54, the height of the upper
    // part, so the two numbers must change together.
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("tileSeparator"));
    column->addWidget(line);
    column->addWidget(key);
    connect(run, &QAbstractButton::clicked, this, &HomeCaptureTile::runClicked);
    connect(key, &QAbstractButton::clicked, this, &HomeCaptureTile::keyClicked);
}

void HomeCaptureTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    p.fillPath(shape, Ed::surface().resolve(this));
    p.fillRect(QRectF(0, 54, width(), 1), Ed::line().resolve(this));
    // The casts hold because the constructor creates both members as TilePart.
    const bool runHover = static_cast<HomeCaptureTileLocal::TilePart*>(run)->hover;
    const bool keyHover = static_cast<HomeCaptureTileLocal::TilePart*>(key)->hover;
    QColor border = Ed::line().resolve(this);
    if (tile.recording)
        border = Theme::accent();
    else if ((runHover && tile.enabled) || keyHover)
        border = HomeCaptureTileLocal::faded(Theme::accent(), 0.6);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}
