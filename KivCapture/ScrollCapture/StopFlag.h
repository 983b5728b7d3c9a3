#pragma once

#include <mutex>

// The stop request of one scrolling capture, shared by the HUD's Stop button, the Esc key monitor
// and the capture task. Once set it stays set.
class StopFlag {
public:
    void set()
    {
        std::lock_guard guard(lock);
        value = true;
    }
    bool isSet() const
    {
        std::lock_guard guard(lock);
        return value;
    }

private:
    mutable std::mutex lock;
    bool value = false;
};
