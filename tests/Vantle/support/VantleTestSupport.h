#pragma once

#include "KivKit/Kiv.h"
#include "KivKit/UI/ToastView.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace VantleTest {

// Keeps every closure of the shared hub and puts them back when it goes, so a test may fill the
// hub as it likes.
class HubSnapshot {
public:
    HubSnapshot();
    ~HubSnapshot();
    HubSnapshot(const HubSnapshot&) = delete;
    HubSnapshot& operator=(const HubSnapshot&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};

// Replaces the hub's closures that lead out of the shell with ones that write a line into `calls`
// ("startCapture area copy", "openFile /x.png", "toast Title | Subtitle | error", …).
void recordHubCalls(QStringList& calls);

// The toast on screen once queued work has run, if any.
std::optional<ToastView::Content> currentToast();
ToastView* currentToastView();
// Removes the toast on screen.
void dismissToast();

} // namespace VantleTest
