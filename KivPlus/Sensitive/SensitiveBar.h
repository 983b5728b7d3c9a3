#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class PlusButton;
class QAbstractButton;

// The small bar over an editor window that says what the check before upload found: the number of
// hits with "Hide all", "Review each", "Upload as is" (only while an upload waits) and a close
// button; or, when the shot could not be checked, that message with "Upload as is" and close.
class SensitiveBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> hideAll;
        std::function<void()> review;
        std::function<void()> skip;
        std::function<void()> close;
    };
    // `count` < 0: the shot could not be checked.
    SensitiveBar(int count, bool uploading, Actions actions, QWidget* parent = nullptr);

    static QString message(int count);
    static QString failureMessage();
    QString shownMessage() const { return messageText; }

    PlusButton* hideAllButton() const { return hideAll; }
    PlusButton* reviewButton() const { return review; }
    PlusButton* skipButton() const { return skip; }
    QAbstractButton* closeButton() const { return close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString messageText;
    PlusButton* hideAll = nullptr;
    PlusButton* review = nullptr;
    PlusButton* skip = nullptr;
    QAbstractButton* close = nullptr;
};
