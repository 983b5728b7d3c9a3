#pragma once

#include "KivShell/Support/ShellSupport.h"

#include <QStyledItemDelegate>

class SearchResultsModel;

// Draws one search result: the thumbnail in its rounded box with the "Edited" badge, the snippet
// with the query's words marked, and the application and date. Thumbnails are asked of the
// loader and drawn once they have arrived; painting never reads a file.
class SearchTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int previewHeight = 120;
    static constexpr int tileHeight = 176;
    // Without any snippet in the results the tiles leave out the snippet's two lines.
    static constexpr int shortTileHeight = 144;
    static constexpr int columnGap = 12;
    static constexpr int rowGap = 14;

    SearchTileDelegate(const SearchResultsModel& results, QObject* parent = nullptr);

    void setPalette(ShellPalette palette) { colors = palette; }
    void setTileWidth(int width) { tileWidth = width; }
    void setShowsSnippets(bool shown) { snippets = shown; }
    int currentTileHeight() const { return snippets ? tileHeight : shortTileHeight; }

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The tile's own rectangle inside the grid cell.
    static QRect tileRect(const QRect& cell);

private:
    void paintSnippet(
        QPainter& painter, const QRectF& box, const QString& snippet, const QString& query) const;

    const SearchResultsModel& results;
    ShellPalette colors;
    int tileWidth = 180;
    bool snippets = true;
};
