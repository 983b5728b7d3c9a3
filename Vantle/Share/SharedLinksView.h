#pragma once

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;
class ShareService;
class ShareStore;
struct SharedLink;

// The list of shared links with copy, open and delete, and the lifetime of new links.
class SharedLinksView : public QWidget {
    Q_OBJECT
public:
    SharedLinksView(ShareStore& store, ShareService& service, QWidget* parent = nullptr);

    // The lifetime offered for new links (written to the settings whenever it changes).
    int expiry() const { return expiryDays; }
    void setExpiry(int days);
    const std::optional<QString>& deleting() const { return deletingId; }
    const std::optional<QString>& error() const { return errorText; }

    // Starts the deletion of the link (what the row's delete button does).
    void deleteLink(const SharedLink& link);

    // Rebuilds the texts and rows (the language changed, or the window shows again).
    void rebuild();

private:
    QWidget* makeRow(const SharedLink& link);

    ShareStore& store;
    ShareService& service;
    int expiryDays;
    std::optional<QString> deletingId;
    std::optional<QString> errorText;

    QLabel* header;
    QWidget* empty;
    QLabel* emptyTitle;
    QLabel* emptyText;
    QWidget* list;
    QVBoxLayout* rows;
    QLabel* footerTitle;
    QComboBox* picker;
    QLabel* errorLabel;
};
