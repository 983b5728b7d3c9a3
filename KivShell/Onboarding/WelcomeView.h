#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class KivButton;
class QAbstractButton;
class QBoxLayout;
class QLabel;
class WelcomeModel;

// The onboarding window's content, 640 × 600: the step (0 language, 1 screen access, 2 a first
// capture, 3 a first text grab, 4 finish) above the navigation bar (step dots, Back, Skip and the
// primary button, which shows once the step's goal is met). It decides nothing: it draws the
// model and calls its actions. It is built again whenever the model, the language, the appearance
// or the settings it shows change.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Go to a step (the controller clamps it), and finish onboarding.
        std::function<void(int step)> onSelectStep;
        std::function<void()> finish;
        // "Quit & reopen".
        std::function<void()> relaunch;
        // "Allow…": asks the system; whether access is granted now.
        std::function<bool()> requestScreenCapture;
        // The privacy page behind the permission step's footer link, and opening a page.
        std::function<std::optional<QUrl>()> privacyPage;
        std::function<bool(const QUrl&)> openPage;
        // The login item (registers or unregisters it; whether Vantle now starts at login).
        std::function<bool(bool on)> setLaunchAtLogin;
    };

    WelcomeView(WelcomeModel& model, Actions actions, AppSettings& settings, QWidget* parent = nullptr);

    // Builds the content from the model now.
    void rebuild();
    // Builds it on the next turn of the event loop, once, however many changes come before.
    void scheduleRebuild();
    bool isRebuildPending() const { return rebuildPending; }
    // The step the content shows.
    int shownStep() const { return builtStep; }

    // Presses the primary button when the step shows one (Return); whether it did.
    bool clickPrimary();
    QAbstractButton* primaryButton() const { return primary; }
    QAbstractButton* backButton() const { return back; }
    QAbstractButton* skipButton() const { return skip; }
    // The content of the step (above the navigation bar).
    QWidget* stepContent() const { return stepArea; }

    static constexpr int viewWidth = 640;
    static constexpr int viewHeight = 600;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildNavigation(QWidget* parent);
    void buildStep(QBoxLayout* column, QWidget* parent);
    void buildLanguageStep(QBoxLayout* column, QWidget* parent);
    void buildPermissionStep(QBoxLayout* column, QWidget* parent);
    void buildCaptureStep(QBoxLayout* column, QWidget* parent);
    void buildGrabStep(QBoxLayout* column, QWidget* parent);
    void buildFinishStep(QBoxLayout* column, QWidget* parent);
    QWidget* permissionNotice(QWidget* parent);
    QWidget* permissionActions(QWidget* parent);
    QWidget* permissionFooter(QWidget* parent);
    // Whether the step's primary button shows.
    bool goalMet() const;

    // A label in a fixed colour; `maxWidth` 0 for none.
    QLabel* label(const QString& text, const QFont& font, const QColor& color, bool wrap,
        Qt::Alignment alignment, int maxWidth, QWidget* parent);
    QLabel* title(const QString& text, QWidget* parent);

    WelcomeModel& model;
    Actions actions;
    AppSettings& settings;
    QPointer<QWidget> page;
    QWidget* stepArea = nullptr;
    QAbstractButton* primary = nullptr;
    QAbstractButton* back = nullptr;
    QAbstractButton* skip = nullptr;
    int builtStep = -1;
    bool rebuildPending = false;
};
