#pragma once

#include <QLineEdit>

// A single-line entry of a settings page: no bezel, the text inset 10 on a rounded panel 30 high
// with a thin outline; monospaced or the interface face, a password field when secure. Every
// keystroke reaches textEdited, which the page writes into its setting.
class SettingsField : public QLineEdit {
    Q_OBJECT
public:
    struct Options {
        double width = 220;
        bool mono = false;
        double monoSize = 12;
        bool secure = false;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    SettingsField(
        const QString& placeholder, const QString& text, Options options, QWidget* parent = nullptr);
    SettingsField(const QString& placeholder, const QString& text, QWidget* parent = nullptr)
        : SettingsField(placeholder, text, Options {}, parent)
    { }

    // Shows a value written elsewhere without moving the cursor when it is already shown.
    void showValue(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showBeginning();
};
