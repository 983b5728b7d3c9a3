#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class ChromeModel;
class FrozenImageView;
class ModePillsView;
class CaptureFirstHintView;
class KeyHintBar;
class OverlayView;
class QImage;
class QScreen;

// The content of one overlay window, bottom to top: the frozen image, the session's view, the mode
// pills, the first-use hint and the key hint bar. Kept with its pooled window between sessions; a
// session only inserts its view. Main thread.
class OverlayRoot : public QWidget {
    Q_OBJECT
public:
    OverlayRoot(const std::optional<QImage>& image, OverlayView* view, ChromeModel& chrome, QScreen* screen,
        const QRect& content, QWidget* parent);

    FrozenImageView* frozenView() const { return frozen; }
    ModePillsView* pillsView() const { return pills; }
    CaptureFirstHintView* firstHintView() const { return firstHint; }
    KeyHintBar* hintsView() const { return hints; }
    OverlayView* overlayView() const { return view.data(); }
    double menuBarHeight() const { return menuBar; }
    quint32 screenID = 0;

    // Puts a session's view just above the frozen image (replacing the previous one).
    void insertView(OverlayView* view);
    // Detaches the session's view and forgets the image, so the window can go back to the pool.
    void recycle();
    // Applies the key-hint setting.
    void applyHintSetting();
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FrozenImageView* frozen = nullptr;
    ModePillsView* pills = nullptr;
    CaptureFirstHintView* firstHint = nullptr;
    KeyHintBar* hints = nullptr;
    QPointer<OverlayView> view;
    double menuBar = 0;
};
