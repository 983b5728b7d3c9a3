#pragma once

#include <QWidget>

class ChromeModel;
class ChromeFade;

// The bubble under the mode pills in the very first overlay: how to select an area. It fades out
// 5 s after it came on screen and never takes a click.
class CaptureFirstHintView : public QWidget {
    Q_OBJECT
public:
    explicit CaptureFirstHintView(ChromeModel& model, QWidget* parent = nullptr);
    bool isExpired() const { return expired; }
    bool showsContent() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleExpiry();

    ChromeModel& model;
    bool expired = false;
    bool expiryScheduled = false;
    ChromeFade* dragFade = nullptr;
    ChromeFade* expiryFade = nullptr;
};
