#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A popover of the tool row: a popup window that opens below its button and closes on a click
// elsewhere, on its button or when one of its rows is chosen.
class ChromePopover : public QWidget {
    Q_OBJECT
public:
    // `content` becomes the popover's only child.
    ChromePopover(QWidget* button, QWidget* content);

    // Shows it centred below the button, kept on the button's screen.
    void open();
    QWidget* content() const { return contentWidget; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> button;
    QWidget* contentWidget;
};
