/*
 * Owns the search model and a window that is built on the first show() and then reused.
 * SearchWindow reports through its frameChanged callback when it is hidden or comes to rest after
 * a move or resize, and the controller then writes the geometry to the defaults under frameKey, as
 * it also does when the application quits. The window is held in a QPointer, so if it is destroyed
 * elsewhere the next show() builds a new one.
 */
#include "SearchWindowController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/WindowFrame.h"
#include "KivShell/Search/SearchModel.h"
#include "KivShell/Search/SearchView.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowPresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace SearchWindowLocal {

// The window keeps its frame in the defaults whenever it is hidden, moved or resized.
class SearchWindow : public QWidget {
public:
    SearchWindow()
    {
        // A drag moves the window many times a second: the frame is written once it rests.
        saveTimer.setSingleShot(true);
        saveTimer.setInterval(400);
        QObject::connect(&saveTimer, &QTimer::timeout, this, [this] {
            if (frameChanged)
                frameChanged();
        });
    }
    std::function<void()> frameChanged;
    QTimer saveTimer;

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (frameChanged)
            frameChanged();
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        // Placement done while the window is still hidden, as in build(), starts no save. Each
        // start() begins the 400 ms anew, so a steady drag writes nothing until it pauses.
        if (isVisible())
            saveTimer.start();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (isVisible())
            saveTimer.start();
    }
};

} // namespace SearchWindowLocal

SearchWindowController& SearchWindowController::shared()
{
    // Allocated and never deleted, so no destructor touches widgets at process exit, when the
    // QApplication may already be gone.
    static SearchWindowController* const controller = new SearchWindowController;
    return *controller;
}

SearchWindowController::SearchWindowController(std::unique_ptr<SearchModel> model, QObject* parent)
    : QObject(parent)
    , searchModel(model ? std::move(model) : std::make_unique<SearchModel>())
{
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] {
        if (searchWindow)
            searchWindow->setWindowTitle(title());
    });
}

SearchWindowController::~SearchWindowController()
{
    // The window has no parent to delete it. It goes here, before the members are destroyed,
    // because its view was built on a reference to searchModel. If the window is already gone the
    // pointer is null and delete does nothing.
    delete searchWindow.data();
}

QString SearchWindowController::title() const
{
    return Lang::pick(QStringLiteral("Find shots by text"), QStringLiteral("Tìm ảnh theo chữ"));
}

bool SearchWindowController::isVisible() const
{
    return searchWindow && searchWindow->isVisible();
}

void SearchWindowController::build()
{
    auto* window = new SearchWindowLocal::SearchWindow;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(title());
    window->setObjectName(frameKey);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    searchView = new SearchView(*searchModel, AppSettings::shared(), false, window);
    layout->addWidget(searchView);
    window->setMinimumSize(520, 360);
    window->resize(760, 540);
    WindowFrame::centre(window);
    // The default size and centring above stay in force when no frame is stored or
    // restoreGeometry() rejects the bytes.
    if (const std::optional<QByteArray> frame = UserDefaults::standard().dataValue(frameKey)) {
        if (window->restoreGeometry(*frame))
            WindowFrame::markRestored(window);
    }
    searchWindow = window;
    // Hooked up only after the placement above, so the default frame cannot overwrite the stored
    // one.
    window->frameChanged = [this] { saveFrame(); };
    // The window is the context object, so this connection ends with it.
    connect(qApp, &QCoreApplication::aboutToQuit, window, [this] { saveFrame(); });
}

void SearchWindowController::saveFrame() const
{
    if (searchWindow)
        UserDefaults::standard().setData(frameKey, searchWindow->saveGeometry());
}

void SearchWindowController::show(std::optional<QString> query)
{
    if (!searchWindow)
        build();
    // The query goes in before run() so that the search uses it. Without a value the model keeps
    // its query, while an empty string replaces it.
    if (query)
        searchModel->setQuery(*query);
    searchModel->run();
    searchModel->bumpFocusToken();
    WindowPresenter::present(searchWindow);
}
