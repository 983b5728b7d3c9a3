#pragma once

#include <QWidget>

class KivButton;
class QLabel;
class QListView;
class QStackedLayout;
class QTimer;
class UploadRowDelegate;
class UploadsModel;
struct UploadRecord;

// The "Uploaded images" window's content: the error banner, the list of uploads (or the empty
// state), the row buttons, the row menu and the delete confirmation.
class UploadsView : public QWidget {
    Q_OBJECT
public:
    explicit UploadsView(UploadsModel& model, QWidget* parent = nullptr);

    QListView* list() const { return rows; }
    QLabel* banner() const { return errorBanner; }
    QWidget* emptyState() const { return empty; }
    // The "Set up upload…" button, or null while it is not shown.
    KivButton* setUpButton() const;

    // The row actions, as the buttons and the menu call them.
    void copyLink(const UploadRecord& record, bool announce);
    void openLink(const UploadRecord& record);
    // Asks first; deletes from the store only when the user confirms. `ask` replaces the alert
    // (tests answer for the user).
    void confirmDelete(const UploadRecord& record);
    std::function<bool(const UploadRecord&)> ask;

    // Every text again in the interface language, and the colours of the appearance.
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showMenu(const QPoint& position);
    bool isDark() const;

    UploadsModel& model;
    UploadRowDelegate* delegate;
    QLabel* errorBanner;
    QStackedLayout* stack;
    QWidget* empty;
    QLabel* emptyTitle;
    QLabel* emptyText;
    KivButton* setUp = nullptr;
    QListView* rows;
    QTimer* spinner;
};
