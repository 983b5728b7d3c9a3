#pragma once

#include <QWidget>

class QLineEdit;

// A one-line text field of the extra tools: 30 high, 13-point text 10 in from the sides, on the
// background colour inside a line-coloured rounded outline. Typing says each new text through
// `textEdited`; setText shows one quietly.
class PlusField : public QWidget {
    Q_OBJECT
public:
    PlusField(const QString& placeholder, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setPlaceholder(const QString& placeholder);
    QLineEdit* lineEdit() const { return edit; }

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* edit;
};
