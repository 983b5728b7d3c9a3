#pragma once

#include "KivOCR/TesseractReader.h"

#include <chrono>

// The fast readings under way: the overlay's live text of a selection. A grab's reading stops
// them as it begins, since they would take the cores and the engines it is about to read on.
// Any thread.
class FastReadings {
public:
    // A fast reading, counted as under way while it lives.
    class Reading {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        // True once the reading is to end; for the engine to ask between words.
        TesseractReader::Stop stop() const;

    private:
        unsigned generation;
    };

    // The readings under way are to end; the ones begun later run as usual.
    static void stopAll();
    // Waits until the readings told to stop have ended, at most `limit`.
    static void waitForStopped(std::chrono::milliseconds limit);
};
