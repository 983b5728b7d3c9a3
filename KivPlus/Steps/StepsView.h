#pragma once

#include "KivPlus/Steps/StepSnapshot.h"
#include "KivPlus/Steps/StepsRecorder.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class PlusButton;
class PlusHeader;
class PlusLabel;
class PlusWindow;
class QCheckBox;
class QProgressBar;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class Step;
class StepRow;
class StepsRecorder;

// The steps window: the recorded guide as a list of rows that are described, reordered by
// dragging and deleted, with "Record more" (or "Finish recording") in the header and the four
// exports with the optional footer at the bottom. Main thread.
class StepsView : public QWidget {
    Q_OBJECT
public:
    explicit StepsView(StepsRecorder& recorder, QWidget* parent = nullptr);

    // Opens (or brings forward, with fresh content) the window of the shared recorder.
    static PlusWindow* openWindow();

    enum class Export { longImage, pdf, markdown, html };
    // The destination choosers; replaceable so that tests answer them. A save chooser gets the
    // proposed file name and its one type; the folder chooser answers the chosen folder.
    static std::function<std::optional<QString>(QWidget* parent, const QString& proposed, Export kind)>
        askSaveURL;
    static std::function<std::optional<QString>(QWidget* parent)> askExportFolder;

    // Asks what becomes of `count` steps not exported yet when a new recording starts.
    static StepsRecorder::KeepAnswer askKeep(int count);

    static QString subtitle(int count);
    static QString summaryLine(const QList<Step*>& steps);
    // `text` as it fits two lines of `width`: whole, or cut at the end of the second line with an
    // ellipsis.
    static QString twoLines(const QString& text, const QFont& font, int width);
    static QString timestampedName(const QString& base, const QDateTime& time);

    void exportSteps(Export kind);
    void recordMore();
    void deleteStep(const QUuid& id);
    // Moves the steps at `positions` before `destination` (both counted before the move).
    void moveSteps(const QList<int>& positions, int destination);

    bool isExporting() const { return exporting; }
    QList<StepRow*> rows() const { return rowList; }
    PlusButton* headerButton() const { return header; }
    QList<PlusButton*> exportButtons() const { return chips; }
    QCheckBox* footerCheck() const { return footer; }
    QString summaryText() const;
    QString shownSubtitle() const;
    bool showsEmptyState() const;

signals:
    // An export ended (written or not); for tests and the window's own state.
    void exportFinished(std::optional<QString> written);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void refreshTexts();
    void showSummary();
    void setExporting(bool on);
    void finishExport(std::optional<QString> written, int count, bool footerOn);
    void loadThumbnail(StepRow& row);
    int dropIndex(const QPoint& point) const;

    StepsRecorder& recorder;
    bool exporting = false;
    PlusHeader* titleBar = nullptr;
    PlusButton* header = nullptr;
    PlusLabel* emptyText = nullptr;
    PlusLabel* summary = nullptr;
    QScrollArea* scroller = nullptr;
    QWidget* listHost = nullptr;
    QVBoxLayout* list = nullptr;
    QStackedLayout* content = nullptr;
    QList<StepRow*> rowList;
    QList<PlusButton*> chips;
    QCheckBox* footer = nullptr;
    PlusLabel* hint = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* exportBar = nullptr;
    QHash<QUuid, QImage> thumbnails;
};
