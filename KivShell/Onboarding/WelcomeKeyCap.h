#pragma once

#include <QWidget>

// A shortcut drawn as a physical key: the text on a face in the window's background colour, set on
// a rim that is thicker at the bottom, accent coloured until the step is done, then green.
class WelcomeKeyCap : public QWidget {
    Q_OBJECT
public:
    WelcomeKeyCap(const QString& text, bool compact, bool done, QWidget* parent = nullptr);

    QString text() const { return label; }
    bool isCompact() const { return compact; }
    bool isDone() const { return done; }

    // The face's rectangle (inside the rim) for a widget of this cap's size.
    QRectF faceRect() const;
    QColor rimColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString label;
    bool compact;
    bool done;
};
