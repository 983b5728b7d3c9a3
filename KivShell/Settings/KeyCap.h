#pragma once

#include <QAbstractButton>
#include <QColor>

// One shortcut drawn as a key: the text in the monospaced face on a rounded face, set in a rim
// that shows 1 wide on the top and sides and 2 at the bottom. Highlighted (being recorded) the rim
// is the accent; warning (a combination the desktop or another program holds) it is sun-yellow
// over a pale yellow face, whatever the highlight. A click sends clicked(), so a key cap can start
// a recording.
class KeyCap : public QAbstractButton {
    Q_OBJECT
public:
    explicit KeyCap(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return capText; }
    void setText(const QString& text);
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool on);
    bool isWarning() const { return warning; }
    void setWarning(bool on);

    struct Colors {
        QColor text;
        QColor face;
        QColor rim;
    };
    static Colors colors(bool highlighted, bool warning, bool dark);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString capText;
    bool highlighted = false;
    bool warning = false;
};
