#pragma once

#include <QWidget>

#include <functional>

class EditorModel;
class MenuRow;

// The More popover: IMAGE, CANVAS and EXPORT commands, 280 px wide.
class MoreMenu : public QWidget {
    Q_OBJECT
public:
    MoreMenu(EditorModel& model, std::function<void()> close, QWidget* parent = nullptr);

    QList<MenuRow*> rows() const;
    QStringList headers() const { return headerTexts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList headerTexts;
};
