#pragma once

#include <QWidget>

class PlusSwitch;
class PlusLabel;

// A labelled switch: the title (14 bold, or 13 regular), a flexible space and a PlusSwitch whose
// accessible label is the title.
class PlusSwitchRow : public QWidget {
    Q_OBJECT
public:
    PlusSwitchRow(const QString& title, bool isOn, bool bold, QWidget* parent = nullptr);

    bool isOn() const;
    // Shows a value without saying so.
    void setOn(bool on);
    void setTitle(const QString& title);
    QString title() const;
    PlusSwitch* switchButton() const { return button; }

signals:
    // The user flipped the switch.
    void toggled(bool on);

private:
    PlusLabel* label;
    PlusSwitch* button;
};
