#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

struct UploadRecord;

// Draws one uploaded image as a row: thumbnail, link, file name and time, and the copy, open and
// delete buttons (a spinner while its deletion runs); reports which button a click hit.
class UploadRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { copy, open, remove };

    explicit UploadRowDelegate(QObject* parent = nullptr);

    static constexpr int rowHeight = 61; // 8 + 44 + 8, and the 1-point separator

    // Where a button of a row with that rectangle is.
    static QRectF buttonRect(const QRect& row, Button button);
    static std::optional<Button> buttonAt(const QRect& row, const QPoint& point);
    static QString help(Button button);

    // Drawing choices of the view: the palette, the thumbnail of a record, the spinner's angle.
    std::function<bool()> dark;
    std::function<QImage(const UploadRecord&)> thumbnail;
    double spinnerAngle = 0;
    // The button under the pointer (row, button), drawn with a soft fill.
    std::optional<std::pair<int, Button>> hovered;

    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void clicked(const QModelIndex& index, UploadRowDelegate::Button button);
};
