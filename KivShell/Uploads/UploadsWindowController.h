#pragma once

#include <QObject>
#include <QPointer>

class Uploader;
#include "KivShell/Uploads/UploadsModel.h"
#include "KivShell/Uploads/UploadsView.h"

// The "Uploaded images" window: built on first show over the uploader's records, then kept
// (closing only hides it); re-titled when the language changes. Main thread.
class UploadsWindowController : public QObject {
    Q_OBJECT
public:
    static UploadsWindowController& shared();
    explicit UploadsWindowController(Uploader& uploader, QObject* parent = nullptr);

    void show();
    QWidget* window() const { return frame; }
    UploadsView* view() const { return content; }
    UploadsModel* model() const { return state; }

private:
    Uploader& uploader;
    QPointer<QWidget> frame;
    QPointer<UploadsView> content;
    QPointer<UploadsModel> state;
};
