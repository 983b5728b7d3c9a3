#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class KivButton;
class ScrollHUDModel;

// The scrolling HUD: mascot, "Scrolling… 1,234 px", whether the page scrolls by itself or by hand,
// the Stop button and a progress bar towards the height limit, on the dark HUD backdrop. Follows
// its model and the interface language.
class ScrollHUDView : public QWidget {
    Q_OBJECT
public:
    static constexpr int hudWidth = 360;

    explicit ScrollHUDView(ScrollHUDModel& model, QWidget* parent = nullptr);

    QString titleText() const;
    QString subtitleText() const;
    KivButton* stopButton() const { return stop; }
    // The filled width of the progress bar now.
    double progressFill() const;

private:
    void refresh();

    QPointer<ScrollHUDModel> model;
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QLabel* stopLabel = nullptr;
    KivButton* stop = nullptr;
    QWidget* bar = nullptr;
};
