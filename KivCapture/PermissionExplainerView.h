#pragma once

#include <QWidget>

#include <functional>

class KivButton;
class QLabel;

// What the screen-access explainer shows: the mascot with the title, three steps, a note on what
// the application does with the screen, and "Later" / "Open system settings" (Escape / Return).
// Every text follows the interface language while the view is open.
class PermissionExplainerView : public QWidget {
    Q_OBJECT
public:
    PermissionExplainerView(
        std::function<void()> open, std::function<void()> later, QWidget* parent = nullptr);

    static constexpr int width = 440;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void recolor();

    std::function<void()> open;
    std::function<void()> later;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* steps[3] = {};
    QLabel* note = nullptr;
    KivButton* laterButton = nullptr;
    KivButton* openButton = nullptr;
};
