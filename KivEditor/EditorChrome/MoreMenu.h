#pragma once

#include "KivEditor/EditorTool.h"

#include <QWidget>

#include <functional>

class ChromeSquareButton;
class EditorModel;
class MenuRow;

// The More popover: the tools the tool row has no room for, then IMAGE, CANVAS and EXPORT
// commands; at least 280 px wide, and as wide as its longest row.
class MoreMenu : public QWidget {
    Q_OBJECT
public:
    MoreMenu(EditorModel& model, std::function<void()> close, const QList<EditorTool>& tools = {},
        QWidget* parent = nullptr);

    QList<MenuRow*> rows() const;
    // The buttons of the tools that did not fit the row, in row order.
    QList<ChromeSquareButton*> toolButtons() const { return toolList; }
    QStringList headers() const { return headerTexts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList headerTexts;
    QList<ChromeSquareButton*> toolList;
};
