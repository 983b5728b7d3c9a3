#pragma once

#include <QWidget>

class PlusButton;
class PlusLabel;
class StepsRecorder;

// The recording bar: a red dot, the step count, the shortcut that captures the next step and
// Finish. It takes its own size and never stretches.
class StepsHUD : public QWidget {
    Q_OBJECT
public:
    explicit StepsHUD(StepsRecorder& recorder, QWidget* parent = nullptr);

    // Takes the count and texts again.
    void refresh();
    QString countText() const;
    QString hintText() const;
    PlusButton* finishButton() const { return finish; }

    static QString countText(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StepsRecorder& recorder;
    PlusLabel* count;
    PlusLabel* hint;
    PlusButton* finish;
};
