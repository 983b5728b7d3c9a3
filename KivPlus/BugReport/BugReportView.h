#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BugReportModel;
class PlusButton;
class PlusGroup;
class PlusHeader;
class PlusLabel;
class PlusSegment;
class PlusTextArea;
class QAbstractButton;
class QVBoxLayout;

// The bug report window's content: the report's image on the left; the template, the note, the
// expected and actual results, the context rows with the copy buttons on the right; the two save
// buttons in the header. It writes nothing itself: its buttons call the model. Main thread.
class BugReportView : public QWidget {
    Q_OBJECT
public:
    // Takes the model.
    explicit BugReportView(BugReportModel* model, QWidget* parent = nullptr);

    // Makes the extra-tools menu's bug report open this view on a new report of its editor.
    static void install();

    // The folder chooser; replaceable so that tests answer it.
    static std::function<std::optional<QString>(QWidget* parent)> askFolder;

    // Saves into "BugReports" in the save folder, or into a folder the user chooses; then
    // records the shot in the history, reveals the bundle and says so (or that it failed).
    void saveBundle(bool chooseFolder);

    BugReportModel& model() const { return *reportModel; }
    QString contextText() const;
    bool showsAnswers() const;
    PlusSegment* templatePicker() const { return picker; }
    PlusTextArea* noteField() const { return note; }
    PlusTextArea* expectedField() const { return expected; }
    PlusTextArea* actualField() const { return actual; }
    QString shownSubtitle() const;
    bool showsURLRow() const;
    // "Read URL", none in a sandboxed build.
    QAbstractButton* readURLButton() const { return readURL; }

signals:
    void saveFinished(std::optional<QString> folder);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    BugReportModel* reportModel;
    PlusHeader* header;
    PlusSegment* picker;
    PlusTextArea* note;
    PlusGroup* expectedGroup;
    PlusGroup* actualGroup;
    PlusTextArea* expected;
    PlusTextArea* actual;
    PlusLabel* rows;
    QWidget* urlRow;
    QAbstractButton* readURL = nullptr;
    bool saving = false;
};
