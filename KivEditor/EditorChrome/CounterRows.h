#pragma once

#include "KivEditor/Annotation.h"

#include <QList>

#include <optional>

class EditorModel;

// The counter section's two steppers as plain state: the number the step counters start at and,
// with one counter selected, that counter's place in the numbering.
struct CounterRows {
    struct Stepper {
        int number = 0;
        bool minusEnabled = false;
        bool plusEnabled = false;
        double opacity = 1;
    };

    QList<Annotation> counters; // in drawing order
    std::optional<Annotation> selected;

    // Gathered from the model's document and selection.
    static CounterRows gather(const EditorModel& model);

    // The number of the first counter, 0 without counters.
    int start() const;
    Stepper startRow() const;
    // Only with a selected counter.
    std::optional<Stepper> stepRow() const;

    // The start stepper's action: the first counter takes `number` (one undo step, merged with
    // the clicks that follow) and the others follow it, each at most 99.
    static void setCounterStart(EditorModel& model, const QList<Annotation>& counters, int number);
    // The step stepper's action: moves the selected counter to the number.
    static void moveSelected(EditorModel& model, const Annotation& selected, int number);
};
