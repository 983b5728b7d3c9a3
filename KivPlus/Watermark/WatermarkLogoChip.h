#pragma once

#include <QAbstractButton>
#include <QImage>

#include <optional>

// The logo of the watermark panel: the logo (or the built-in mark) with its file name and
// "Change…" in a dashed frame. A click asks for the chooser, a dropped file is handed on, and its
// context menu puts the built-in mark back.
class WatermarkLogoChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit WatermarkLogoChip(QWidget* parent = nullptr);

    // The logo shown (none shows the mark) and the file name beside it.
    void show(const std::optional<QImage>& logo, const QString& fileName);
    QString fileName() const { return name; }
    bool showsMark() const { return !logo; }

    QSize sizeHint() const override { return { 220, 34 }; }

signals:
    // The first file of a drop.
    void fileDropped(const QString& path);
    void markRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<QImage> logo;
    QString name;
};
