#pragma once

#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Shot/CaptureEnums.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class KivButton;
class KivMascotView;
class QAbstractButton;

// One toast card: the mascot for its mood, a title, an optional subtitle, up to two buttons, a
// close button and a progress bar that runs down over the toast's duration. 340 wide; the height
// follows the content. It looks the same in light and dark appearance.
class ToastView : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString title;
        std::optional<QString> subtitle;
        KivMood mood = KivMood::ready;
        double duration = 1.5;
        std::optional<QString> actionTitle;
        std::optional<QString> secondaryTitle;
    };
    struct Handlers {
        std::function<void()> action;
        std::function<void()> secondary;
        std::function<void()> close;
        std::function<void(bool)> hover;
    };

    static constexpr int cardWidth = 340;

    ToastView(Content content, Handlers handlers, KitClock& clock, QWidget* parent = nullptr);

    const Content& content() const { return toast; }
    // The filled fraction of the progress bar now: 1 when shown, 0 once the duration has passed.
    double progress() const;
    // Starts the progress bar from full (the card does this when it is shown).
    void startProgress();

    // The buttons on the card: the primary one, the secondary one and the close button.
    KivButton* primaryButton() const { return primary; }
    KivButton* secondaryButton() const { return secondary; }
    QAbstractButton* closeButton() const { return close; }
    // True when the subtitle is longer than its three lines and ends in an ellipsis.
    bool subtitleIsCut() const;
    // True when the single primary button sits in the top row.
    bool primaryInTopRow() const { return primary && !secondary; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout computeLayout() const;
    void placeChildren();

    Content toast;
    Handlers handlers;
    KitClock& clock;
    std::optional<double> startedAt;
    KivMascotView* mascot;
    KivButton* primary = nullptr;
    KivButton* secondary = nullptr;
    QAbstractButton* close;
    QTimer repaintTimer;
};
