#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QVariant>

class QMenu;

// A pop-up choice: the title of the selected option and a chevron on a rounded panel. A click
// pops a menu of the options over the control, the current one checked and placed over it; the
// choice is sent (`chosen`) only once the menu has closed, and a dismissed menu sends nothing.
class SettingsSelect : public QAbstractButton {
    Q_OBJECT
public:
    using Option = QPair<QVariant, QString>;

    SettingsSelect(QList<Option> options, const QVariant& selection, QWidget* parent = nullptr);

    QVariant selection() const { return selected; }
    void setSelection(const QVariant& value);
    const QList<Option>& options() const { return optionList; }
    // The title of the first option whose value is the selection; empty when none is.
    QString shownTitle() const;

    // The menu a click pops up (the caller owns it), its active action the checked option; each
    // item's action sends `chosen` after the menu has gone. The point the checked option opens at.
    QMenu* buildMenu();
    QPoint menuPoint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void chosen(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void popUp();

    QList<Option> optionList;
    QVariant selected;
};
