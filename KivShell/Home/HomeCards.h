#pragma once

#include <QWidget>

#include <functional>

class HomeModel;
struct HomeTip;
class QLabel;
class QVBoxLayout;

// The right column's cards: what is new in this version, and the tip with its shortcut chip and
// its "Try it" and "Next tip" links.
class HomeWhatsNewCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeWhatsNewCard(QWidget* parent = nullptr);
};

class HomeTipCard : public QWidget {
    Q_OBJECT
public:
    HomeTipCard(
        HomeModel& model, std::function<void(std::function<void()>)> closeThenRun, QWidget* parent = nullptr);

    // Runs the tip's action: the search tip at once with Home left open, any other after Home has
    // left the screen; a tip without an action does nothing.
    static void runTip(const HomeTip& tip, const std::function<void(std::function<void()>)>& closeThenRun);
    void refresh();
    // The key chip's text; empty when no chip is shown.
    QString chipText() const;
    bool offersTry() const;

private:
    HomeModel& model;
    std::function<void(std::function<void()>)> closeThenRun;
    QVBoxLayout* column = nullptr;
    QString chip;
    bool tryShown = false;
};
