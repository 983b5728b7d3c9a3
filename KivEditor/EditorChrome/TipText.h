#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

// The style panel's tip: a bold lead word in one ink, then " · " and the body in another, wrapped
// to the width the panel gives it at 130 % line height. A rich-text label lays its whole document
// out again for every width its layout asks about, a dozen times per tool switch; this measures a
// text once per width and keeps the few last tips it drew, so switching back and forth between
// tools lays out and shapes nothing.
class TipText : public QWidget {
public:
    explicit TipText(QWidget* parent = nullptr);

    void setTip(const QString& lead, const QColor& leadInk, const QString& body, const QColor& bodyInk);
    // "lead · body", as shown.
    QString text() const { return shown; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // How many drawn tips are kept.
    static constexpr int keptPictures = 4;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Picture {
        QString text;
        int width = 0;
        QImage image;
    };
    // Lays the shown text out at `width`, drawing it into `into` when given; its height.
    int layOut(int width, QImage* into) const;
    void forget();

    QString lead;
    QString shown;
    QColor leadInk;
    QColor bodyInk;
    // Height by width, by text.
    mutable QHash<QString, QHash<int, int>> heights;
    // The last tips drawn, newest first.
    mutable QList<Picture> pictures;
};
