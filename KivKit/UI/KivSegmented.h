#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

#include <optional>

// A segmented picker: one equal-width segment per option; the segments whose value equals the
// selection are drawn selected, and a click makes that segment's value the selection.
class KivSegmented : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QVariant, QString>;

    struct SegmentColors {
        QColor title;
        QColor fill;
    };

    // `dark` none follows the appearance of the window the picker is in.
    KivSegmented(QList<Option> options, const QVariant& selection, std::optional<bool> dark,
        std::optional<QColor> accent = std::nullopt, QWidget* parent = nullptr);

    QVariant selection() const { return selected; }
    // Shows a new value (no signal).
    void setSelection(const QVariant& value);
    const QList<Option>& options() const { return optionList; }
    bool isSegmentSelected(int index) const;
    bool usesDarkPalette() const;
    // The segment under a point, or -1.
    int segmentAt(const QPoint& point) const;
    QRectF segmentRect(int index) const;

    static SegmentColors segmentColors(bool selected, bool dark, const std::optional<QColor>& accent);
    // Ground and outline of the row.
    static std::pair<QColor, QColor> rowColors(bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click chose this value; the picker shows it already.
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<Option> optionList;
    QVariant selected;
    std::optional<bool> dark;
    std::optional<QColor> accent;
    int pressedSegment = -1;
};
