#pragma once

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/SettingsEnums.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OCRSession;
class PaneLabel;
class QAbstractButton;
class QVBoxLayout;
class Translator;

// The content of the result panel: a header with the title and the mode tabs, the pane of the
// current mode, and a footer with key hints and a summary of the grab. Redraws whenever the
// session changes; its height follows its content.
class ResultHUDView : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        double width = 600;
        double textMaxHeight = 420;
        bool sandboxed = false;
        Translator* translator = nullptr;
    };
    ResultHUDView(
        OCRSession* session, const Setup& setup, std::function<void()> close, QWidget* parent = nullptr);

    // "12 lines · 1 table · 0.8 s"; the decimal comma in Vietnamese.
    static QString summaryText(
        bool isQR, int payloadCount, int lineCount, int tableCount, double elapsed, AppLanguage language);
    QString summary() const;
    QString title() const;
    // The pane on show, and the mode it was built for.
    QWidget* pane() const { return currentPane; }
    std::optional<OCRResultMode> paneMode() const { return builtMode; }
    QAbstractButton* tab(int index) const { return tabs[index]; }
    bool hasTabs() const { return tabs[0] != nullptr; }
    bool showsQRNoteBelow() const { return noteBelow != nullptr; }

    // Called on a press on an empty part of the panel, before the window follows the pointer.
    std::function<void()> dragged;

signals:
    void sizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void buildPane();

    QPointer<OCRSession> session;
    Setup setup;
    std::function<void()> closeAction;
    PaneLabel* titleLabel = nullptr;
    PaneLabel* summaryLabel = nullptr;
    QAbstractButton* tabs[4] {};
    QVBoxLayout* paneSlot = nullptr;
    QWidget* currentPane = nullptr;
    QWidget* noteBelow = nullptr;
    std::optional<OCRResultMode> builtMode;
    // Each mode's pane is built once and kept: Tab then only swaps what is shown.
    QWidget* panes[4] {};
    QWidget* notes[4] {};
};
