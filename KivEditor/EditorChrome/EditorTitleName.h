#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class EditorModel;
class TitleNameLabel;

// The shot's name in the title bar, renamed in place: a double click anywhere on it, or a single
// click on its pencil (the last 24 px), opens a 300-px field; Return or a click elsewhere keeps the
// typed name, Esc drops it.
class EditorTitleName : public QWidget {
    Q_OBJECT
public:
    explicit EditorTitleName(EditorModel& model, QWidget* parent = nullptr);

    // Shows the label or the field as the model's renaming says.
    void refresh();
    // Ends renaming, keeping the typed name or dropping it; nothing when not renaming.
    void finishRename(bool commit);
    // A press on the label: `clickCount` 2 for a double click.
    void handlePress(const QPoint& position, int clickCount);

    QLineEdit* field() const { return editField; }
    QWidget* label() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorModel& model;
    TitleNameLabel* nameLabel;
    QLineEdit* editField;
    QString shownName;
};
