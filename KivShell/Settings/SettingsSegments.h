#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

// A segmented choice sized to its titles: one segment per option in order, the one whose value
// equals the selection drawn selected. A click chooses at once: the control shows the value and
// sends `chosen`, which the page writes into its setting. A selection that matches no option
// shows no segment selected.
class SettingsSegments : public QWidget {
    Q_OBJECT
public:
    using Option = QPair<QVariant, QString>;

    SettingsSegments(QList<Option> options, const QVariant& selection, QWidget* parent = nullptr);

    QVariant selection() const { return selected; }
    // Shows a value (no signal), as when the setting changed elsewhere.
    void setSelection(const QVariant& value);
    const QList<Option>& options() const { return optionList; }
    // New titles or values (a language change), keeping the selection.
    void setOptions(QList<Option> options);

    // The segment under a point, or -1; the rectangle of a segment.
    int segmentAt(const QPoint& point) const;
    QRectF segmentRect(int index) const;

    struct SegmentColors {
        QColor text;
        QColor fill; // transparent when unselected
    };
    static SegmentColors segmentColors(bool selected, bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<double> segmentWidths() const;

    QList<Option> optionList;
    QVariant selected;
    int pressed = -1;
};
