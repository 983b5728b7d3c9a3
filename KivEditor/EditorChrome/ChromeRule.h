#pragma once

#include "KivKit/UI/EditorTokens.h"

#include <QWidget>

// A fixed rectangle filled with the editor's line colour: the rules and separators of the chrome.
// The margins are empty space on its left and right.
class ChromeRule : public QWidget {
    Q_OBJECT
public:
    ChromeRule(int width, int height, int sideMargin = 0, QWidget* parent = nullptr);
    // A rule that stretches along one direction at a thickness of 1.
    static ChromeRule* horizontal(QWidget* parent);
    static ChromeRule* vertical(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int margin;
};
