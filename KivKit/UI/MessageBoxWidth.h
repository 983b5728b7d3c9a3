#pragma once

class QMessageBox;

// Qt sizes a message box by its main text and wraps the informative text to that width: a short
// question above a sentence gave a box with the sentence on four lines. Every message box of the
// application gets room for its informative text on one line, up to a reading width, instead.
namespace MessageBoxWidth {

// The widest a message box's informative text is set before it wraps (points).
constexpr int readingWidth = 500;

// Widens `box` for its informative text now.
void fit(QMessageBox* box);
// Fits every message box of the application when it is shown. Main thread.
void follow();

} // namespace MessageBoxWidth
