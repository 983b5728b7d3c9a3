#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class PlusTextArea;
class PlusLabel;
class Step;
class IconToolButton;

// One step in the steps window: its numbered thumbnail with the click ring, its editable caption,
// where it was taken, and buttons that open it in the editor or delete it. Pressing on the row and
// dragging moves it.
class StepRow : public QWidget {
    Q_OBJECT
public:
    StepRow(int index, Step& step, QImage thumbnail, std::function<void()> remove, QWidget* parent = nullptr);

    Step& step() const { return *stepRef; }
    int index() const { return position; }
    void setThumbnail(const QImage& image);
    bool hasThumbnail() const { return !thumb.isNull(); }
    PlusTextArea* textArea() const { return caption; }
    // "App · Window" under the caption; empty when the shot names neither.
    static QString origin(const Step& step);
    // The thumbnail of a step: the image with its click ring, at most 480 pixels wide. Any thread.
    static QImage makeThumbnail(const class StepSnapshot& step);

    static constexpr const char* dragType = "application/x-vantle-step-row";

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class Thumbnail;
    int position;
    QPointer<Step> stepRef;
    QImage thumb;
    Thumbnail* thumbnailView;
    PlusTextArea* caption;
    QPoint pressAt;
    bool pressed = false;
};
