#pragma once

#include "KivKit/UI/SVGIcon.h"

#include <QWidget>

#include <functional>

class EditorModel;
class MenuRow;

// The family popover: the extra tools registered in the editor hooks, 340 px wide.
class KivMenu : public QWidget {
    Q_OBJECT
public:
    KivMenu(EditorModel& model, std::function<void()> close, QWidget* parent = nullptr);

    QList<MenuRow*> rows() const;
    // The text shown when no tool is registered, or empty.
    QString emptyText() const { return empty; }

    // The family's four-pointed star.
    static SVGIcon star(double size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString empty;
};
