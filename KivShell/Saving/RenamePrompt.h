#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// The modal prompt that names a freshly saved screenshot: the folder and extension as a hint, a
// field holding the base name (all selected), "Rename" as the default button and "Keep current
// name".
class RenamePrompt : public QDialog {
    Q_OBJECT
public:
    // `file` is the saved file whose name is shown.
    explicit RenamePrompt(const QString& file, QWidget* parent = nullptr);

    QString typedName() const;
    QLineEdit* nameField() const { return field; }
    QPushButton* renameButton() const { return renameChoice; }
    QPushButton* keepButton() const { return keepChoice; }

    // Runs modally; the typed name when "Rename" was chosen, else none.
    std::optional<QString> ask();

private:
    QLineEdit* field = nullptr;
    QPushButton* renameChoice = nullptr;
    QPushButton* keepChoice = nullptr;
};
