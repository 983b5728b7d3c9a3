#pragma once

#include "KivShell/Home/HomeCaptureTiles.h"

#include <QWidget>

class QAbstractButton;

// One capture tile: the capture part above a line, the key part below.
class HomeCaptureTile : public QWidget {
    Q_OBJECT
public:
    HomeCaptureTile(const HomeTileState& state, QWidget* parent = nullptr);
    const HomeTileState& state() const { return tile; }
    QAbstractButton* runPart() const { return run; }
    QAbstractButton* keyPart() const { return key; }
    // The text the key part shows now.
    static QString keyLabel(const HomeTileState& state);

signals:
    void runClicked();
    void keyClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HomeTileState tile;
    QAbstractButton* run;
    QAbstractButton* key;
};
