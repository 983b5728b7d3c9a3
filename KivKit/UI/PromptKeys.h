#pragma once

class QAbstractButton;
class QDialog;
class QMessageBox;
class QPushButton;

// Which button Return and Escape press in our prompts, decided in one place. In a Qt dialog every
// push button takes Return while it has the focus, and the focus may land on any of them (showing,
// activating or the window manager moves it), so a default button set in code is not always the
// one Return presses. Here only the chosen button ever answers Return, wherever the focus is;
// Space still presses the focused button.
namespace PromptKeys {

// Return presses `returnButton` (it becomes the default and the only button that takes Return);
// Escape and the window's close button press `escapeButton`.
void assign(QMessageBox& box, QPushButton* returnButton, QAbstractButton* escapeButton);

// The same for a dialog of our own: Return presses `returnButton` wherever the focus is (a line
// edit passes Return on to it); Escape keeps the dialog's own meaning (reject).
void assign(QDialog& dialog, QPushButton* returnButton);

// Shows the box in front, active and with the focus on its default button, runs it modally and
// returns the button that answered it (the escape button when it was closed).
QAbstractButton* exec(QMessageBox& box);

} // namespace PromptKeys
