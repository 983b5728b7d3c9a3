/*
 * Paints one search result as a tile: thumbnail box, optional badge, outline, up to two lines of
 * highlighted snippet, and a meta line. The index supplies only a row number; the entry and the
 * query are read straight from the results model, so the view must show that same model. paint()
 * works downwards with a running y and leaves the snippet to paintSnippet(), which measures
 * candidate texts with the same layout code it then draws with.
 */
#include "SearchTileDelegate.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/ThumbnailLoader.h"
#include "KivShell/Search/SearchResultsModel.h"
#include "KivShell/Search/SearchTileRules.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

SearchTileDelegate::SearchTileDelegate(const SearchResultsModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , results(model)
{ }

QSize SearchTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The cell carries the gaps, and tileRect() takes half of each off every side, so neighbouring
    // tiles end up one full gap apart.
    return { tileWidth + columnGap, currentTileHeight() + rowGap };
}

QRect SearchTileDelegate::tileRect(const QRect& cell)
{
    return cell.adjusted(columnGap / 2, rowGap / 2, -columnGap / 2, -rowGap / 2);
}

void SearchTileDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row is checked against the entries themselves because they are read directly, not
    // through data().
    if (index.row() >= results.entries().size())
        return;
    const HistoryEntry& entry = results.entries().at(index.row());
    const bool dark = colors.dark;
    // The selected tile (Enter opens it) is ringed like the one under the pointer.
    const bool hover
        = option.state.testFlag(QStyle::State_MouseOver) || option.state.testFlag(QStyle::State_Selected);
    const QRect tile = tileRect(option.rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    // Thumbnail box.
    const QRectF box(tile.left(), tile.top(), tile.width(), previewHeight);
    QPainterPath shape;
    // The half-pixel inset centres a one-pixel outline on whole pixels, which keeps its straight
    // edges sharp.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(shape, dark ? Theme::navy() : Theme::mist());
    if (entry.thumbnailURL) {
        const QImage image = ThumbnailLoader::shared().image(*entry.thumbnailURL);
        if (!image.isNull()) {
            const QRectF inner = box.adjusted(4, 4, -4, -4);
            // Fits the whole image inside the box without cropping, enlarging small ones too: a
            // 400 × 400 image in a 200 × 100 area becomes 100 × 100, centred.
            QSizeF fitted = QSizeF(image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            const QRectF target(inner.center().x() - fitted.width() / 2,
                inner.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
            painter->drawImage(target, image);
        }
    }
    if (entry.isAnnotated) {
        const QFont font = Theme::ui(11, Theme::Weight::semibold);
        const QString label = Lang::pick(QStringLiteral("Edited"), QStringLiteral("Đã sửa"));
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(label) + 12, metrics.height() + 4);
        // Anchored to the right edge, so a longer label in another language grows the badge to the
        // left.
        const QRectF badge(box.right() - 6 - size.width(), box.top() + 6, size.width(), size.height());
        QPainterPath capsule;
        capsule.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter->fillPath(capsule, Theme::accent());
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, label);
    }
    // The outline comes after the image and badge so that neither covers the ring.
    painter->setPen(QPen(hover ? Theme::accent() : (dark ? Theme::steel() : Theme::cloud()), hover ? 2 : 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape);

    // Snippet and meta line.
    double y = box.bottom() + 5;
    const QFont caption = Theme::ui(11, Theme::Weight::regular);
    const double lineHeight = QFontMetricsF(caption).height();
    if (entry.snippet) {
        // Two lines are reserved even when the snippet fills one, which keeps the meta line at the
        // same height on each tile with a snippet; without one it moves up.
        const QRectF snippetBox(tile.left(), y, tile.width(), lineHeight * 2);
        paintSnippet(*painter, snippetBox, *entry.snippet, results.query());
        y = snippetBox.bottom() + 5;
    }
    const QString meta = SearchTileRules::metaLine(entry, relativeDateText(entry.date));
    painter->setFont(caption);
    painter->setPen(dark ? Theme::fog() : Theme::slate());
    const QRectF metaBox(tile.left(), y, tile.width(), lineHeight);
    painter->drawText(metaBox, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(caption).elidedText(meta, Qt::ElideRight, metaBox.width()));
    painter->restore();
}

namespace {

// The ranges are offsets into the given text, so they must be computed again whenever the snippet
// is shortened.
QList<QTextLayout::FormatRange> snippetMarks(const QString& snippet, const QString& query)
{
    QList<QTextLayout::FormatRange> formats;
    for (const TextFolding::Range& range : SearchTileRules::highlights(snippet, query)) {
        QTextLayout::FormatRange format;
        format.start = range.start;
        format.length = range.length;
        QColor mark = Theme::sun();
        mark.setAlphaF(0.65f);
        format.format.setBackground(mark);
        format.format.setForeground(Theme::ink());
        format.format.setFont(Theme::ui(11, Theme::Weight::semibold));
        formats.append(format);
    }
    return formats;
}

// Lays the snippet out in at most `lines` lines of the given width; the characters they hold.
qsizetype layOut(QTextLayout& layout, double width, int lines)
{
    QTextOption textOption;
    // A word wider than the tile, such as a long path, is broken anywhere instead of running past
    // the edge.
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    // The layout is left open on return; the caller must call endLayout().
    layout.beginLayout();
    double y = 0;
    qsizetype held = 0;
    for (int count = 0; count < lines; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // Counted from the start of the text, not per line: lines of 30 and 25 characters give 55.
        // A result below the text's length means that its end did not fit.
        held = line.textStart() + line.textLength();
    }
    return held;
}

} // namespace

void SearchTileDelegate::paintSnippet(
    QPainter& painter, const QRectF& box, const QString& stored, const QString& query) const
{
    constexpr int lines = 2;
    const QFont base = Theme::ui(11, Theme::Weight::regular);
    // A snippet longer than the tile's lines would lose its end without a sign, and with it the
    // matched words when they come late in the excerpt.
    const QString snippet = SearchTileRules::fittedSnippet(stored, query, [&](const QString& text) {
        QTextLayout trial(text, base);
        // The marks are semibold and so wider than the base font; measuring without them could
        // report more characters than the drawn lines hold.
        trial.setFormats(snippetMarks(text, query));
        const qsizetype held = layOut(trial, box.width(), lines);
        trial.endLayout();
        return held;
    });
    // Same font, marks, width and line count as the trial, so the drawn text breaks where the
    // measured one did.
    QTextLayout layout(snippet, base);
    layout.setFormats(snippetMarks(snippet, query));
    layOut(layout, box.width(), lines);
    layout.endLayout();
    painter.save();
    // Confines the drawing to the snippet's two lines; the restore below lifts the clip again, or
    // the meta line painted next would be cut off.
    painter.setClipRect(box);
    painter.setPen(colors.dark ? Theme::snow() : Theme::ink());
    layout.draw(&painter, box.topLeft());
    painter.restore();
}
