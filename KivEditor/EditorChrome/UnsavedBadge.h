#pragma once

#include <QWidget>

// "unsaved" on a soft sun-coloured pill, beside the name.
class UnsavedBadge : public QWidget {
    Q_OBJECT
public:
    explicit UnsavedBadge(QWidget* parent = nullptr);

    QString text() const { return label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label;
};
