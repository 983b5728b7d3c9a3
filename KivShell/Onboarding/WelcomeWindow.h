#pragma once

#include <QWidget>

#include <functional>

class WelcomeView;

// The onboarding window: titled and closable, neither resizable nor minimisable, its content the
// steps view at 640 × 600. Return presses the step's primary button wherever the focus is. Closing
// only hides it.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeWindow(QWidget* parent = nullptr);

    // Puts the view in (the window owns it from then on).
    void setView(WelcomeView* view);
    WelcomeView* view() const { return content; }

    // Called when the window closes (the close button, finishing).
    std::function<void()> willClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WelcomeView* content = nullptr;
};
