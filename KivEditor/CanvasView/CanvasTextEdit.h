#pragma once

#include <QPlainTextEdit>

#include <functional>

// The in-place editor of a text annotation: frameless and transparent over the drawn box, plain
// text with its own undo, input-method text (IBus, fcitx) like any text field. Esc and Return end
// the edit; Shift+Return and Alt+Return break the line.
class CanvasTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CanvasTextEdit(QWidget* parent = nullptr);

    // Called for Esc and for Return without Shift or Alt.
    std::function<void()> onFinish;
    // Wraps the lines as the drawn text will (TextBlock::wrapModeFor); set before the text comes
    // in, as the layout is made when it does.
    void wrapFor(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};
