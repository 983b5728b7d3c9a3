#pragma once

#include <QWidget>

class ChromeTextButton;
class EditorModel;
class QMenu;

// The zoom strip over the canvas: Fit, the zoom menu, 100 % and Selection, then (while the key
// hints setting is on) one line of key hints.
class ZoomHUD : public QWidget {
    Q_OBJECT
public:
    ZoomHUD(EditorModel& model, bool showHints, QWidget* parent = nullptr);

    // Re-reads the zoom.
    void refresh();
    bool showsHints() const;
    // The key hints as drawn now: those that fit the strip, each whole.
    QString shownHints() const;
    ChromeTextButton* fitButton() const { return fit; }
    ChromeTextButton* zoomMenuButton() const { return zoomLabel; }
    ChromeTextButton* actualSizeButton() const { return actual; }
    ChromeTextButton* selectionButton() const { return selection; }
    QMenu* zoomMenu() const { return levels; }
    QWidget* hintLine() const { return hints; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShowHints(bool show);

    EditorModel& model;
    ChromeTextButton* fit;
    ChromeTextButton* zoomLabel;
    ChromeTextButton* actual;
    ChromeTextButton* selection;
    QMenu* levels;
    QWidget* hints;
};
