#pragma once

#include "KivKit/Shot/SensitiveHit.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

class EditorWindowController;
class PlusButton;
class PlusHeader;
class PlusWindow;
class QAbstractButton;
class SensitiveReviewModel;

// The review window's content: every hit marked on the image it was found in and listed beside
// it, each chosen or left by a click on its mark or row, and the header's two answers. Main thread.
class SensitiveReviewView : public QWidget {
    Q_OBJECT
public:
    SensitiveReviewView(
        SensitiveReviewModel& model, std::function<void(bool cover)> done, QWidget* parent = nullptr);

    // Opens the one review window with a new review (an earlier review's pending upload is dropped
    // first); closing the window any other way than its two buttons drops this one's.
    static PlusWindow* open(EditorWindowController& editor, QList<SensitiveHit> hits, QImage image,
        std::function<void(bool)> pending,
        std::function<void(const QList<SensitiveHit>&, EditorWindowController&)> cover);

    // Where the image sits in a canvas of that size (20-point margins at least, enlarged or
    // reduced to fit), and where a hit's mark sits (at least 6 × 6).
    static QRectF imageRect(const QSizeF& canvas, const QSize& image);
    static QRectF markRect(const QSizeF& canvas, const QSize& image, const QRectF& hit);

    static QString subtitle(int count);
    SensitiveReviewModel& model() const { return reviewModel; }
    PlusButton* coverButton() const { return cover; }
    PlusButton* leaveButton() const { return leave; }
    QList<QAbstractButton*> rowButtons() const { return rows; }
    QWidget* canvas() const { return canvasView; }

private:
    void refresh();

    SensitiveReviewModel& reviewModel;
    PlusHeader* header;
    PlusButton* leave;
    PlusButton* cover;
    QWidget* canvasView;
    QList<QAbstractButton*> rows;
};
