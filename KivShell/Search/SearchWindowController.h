#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class SearchModel;
class SearchView;
class QWidget;

// The one search window of the process: built on first use, kept when closed, reopened with its
// query, filters, results and frame. Main thread.
class SearchWindowController : public QObject {
    Q_OBJECT
public:
    static SearchWindowController& shared();
    static inline const QString frameKey = QStringLiteral("KivShellSearch");

    explicit SearchWindowController(std::unique_ptr<SearchModel> model = nullptr, QObject* parent = nullptr);
    ~SearchWindowController() override;

    // Shows the window; a query replaces the typed one. Searches at once and focuses the field.
    void show(std::optional<QString> query = std::nullopt);
    QWidget* window() const { return searchWindow.data(); }
    SearchView* view() const { return searchView; }
    SearchModel& model() const { return *searchModel; }
    bool isVisible() const;

private:
    void build();
    void saveFrame() const;
    QString title() const;

    std::unique_ptr<SearchModel> searchModel;
    QPointer<QWidget> searchWindow;
    SearchView* searchView = nullptr;
};
