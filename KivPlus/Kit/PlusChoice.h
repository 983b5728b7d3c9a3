#pragma once

#include <QList>
#include <QRectF>
#include <QVariant>
#include <QWidget>

// A single choice among options shown side by side in equal cells: the cell whose value equals the
// selection is drawn selected (none when no value equals it), and a click on a cell makes its value
// the selection and says so. The base of the kit's tabs and segments.
class PlusChoice : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString title;
    };

    QVariant selection() const { return selected; }
    // Shows a new value without saying so.
    void setSelection(const QVariant& value);
    const QList<Option>& options() const { return optionList; }
    bool isSelected(int index) const;
    // The cell under a point, or -1.
    int cellAt(const QPointF& point) const;
    virtual QRectF cellRect(int index) const = 0;

signals:
    // A click chose this value; the control shows it already.
    void selectionChanged(const QVariant& value);

protected:
    PlusChoice(QList<Option> options, const QVariant& selection, QWidget* parent);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // Equal shares of `span` for the cells, `gap` apart, starting at `start`.
    QRectF shareOf(int index, double start, double span, double gap, double top, double height) const;

private:
    QList<Option> optionList;
    QVariant selected;
    int pressed = -1;
};
