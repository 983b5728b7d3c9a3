#pragma once

#include <QWidget>

class PlusLabel;
class QVBoxLayout;

// A captioned section: the caption (13 regular, muted) over the content, `spacing` apart and
// leading-aligned.
class PlusGroup : public QWidget {
    Q_OBJECT
public:
    PlusGroup(const QString& title, double spacing, QWidget* parent = nullptr);

    void addWidget(QWidget* widget, Qt::Alignment alignment = {});
    void addLayout(QLayout* layout);
    void setTitle(const QString& title);
    QString title() const;

private:
    PlusLabel* caption;
    QVBoxLayout* stack;
};
