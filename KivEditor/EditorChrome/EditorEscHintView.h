#pragma once

#include "KivEditor/EditorModel.h"

#include <QWidget>

#include <functional>

class KitClock;
class QAbstractButton;
class QLabel;

// The banner that says what Esc does. The onboarding one stays until its close button is clicked;
// the first-run one lets clicks through and dismisses itself 5 s after it was shown.
class EditorEscHintView : public QWidget {
    Q_OBJECT
public:
    EditorEscHintView(
        EditorEscHintKind kind, std::function<void()> dismiss, KitClock& clock, QWidget* parent = nullptr);

    EditorEscHintKind kind() const { return hintKind; }
    QString text() const;
    // The onboarding banner's close button; null for the first-run one.
    QAbstractButton* closeButton() const { return closer; }

    static constexpr double firstRunSeconds = 5;
    // Room around the capsule for its shadow.
    static constexpr int shadowMargin = 8;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorEscHintKind hintKind;
    QLabel* label;
    QAbstractButton* closer = nullptr;
};
