#pragma once

#include "KivKit/Formats/RawEnum.h"
#include "KivPlus/DesignQA/QAEngine.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class EditorWindowController;
class UserDefaults;

// How the window shows the design over the shot.
enum class QAMode { overlay, diff, swipe };

template <> struct RawCases<QAMode> {
    static constexpr std::array<std::pair<QAMode, const char*>, 3> table { {
        { QAMode::overlay, "overlay" },
        { QAMode::diff, "diff" },
        { QAMode::swipe, "swipe" },
    } };
};

// The design comparison behind one editor window's design QA window: the design, the offset, the
// published findings, and the edits that put them on the shot. Alignment and comparison run on
// the pool with copies of what they need; one generation counter lets only the newest request
// publish. Main thread.
class DesignQAModel : public QObject {
    Q_OBJECT
public:
    static inline const QString thresholdKey = QStringLiteral("KivPlus.qa.threshold");
    static inline const QString gridKey = QStringLiteral("KivPlus.qa.grid");
    static inline const QString columnsKey = QStringLiteral("KivPlus.qa.columns");
    static constexpr int debounceMs = 60;

    // The design starts as the topmost pasted layer's picture, else the clipboard's image.
    DesignQAModel(EditorWindowController& editor, UserDefaults& store, QObject* parent = nullptr);
    explicit DesignQAModel(EditorWindowController& editor, QObject* parent = nullptr);
    ~DesignQAModel() override;

    const QImage& shot() const { return shotImage; }
    double scale() const { return shotScale; }
    const QString& title() const { return shotTitle; }
    const QImage& design() const { return designImage; }
    const QString& designName() const { return designSource; }
    const QImage& placedDesign() const { return placed; }
    const QImage& diffImage() const { return difference; }
    const std::vector<QAEngine::Region>& regions() const { return found; }
    int dx() const { return offsetX; }
    int dy() const { return offsetY; }
    bool busy() const { return pending; }
    QAMode mode() const { return shownMode; }
    double opacity() const { return designOpacity; }
    double swipe() const { return swipePosition; }
    std::optional<int> selected() const { return selectedRegion; }
    double threshold() const { return thresholdPercent; }
    double gridStep() const { return gridPoints; }
    double columns() const { return columnCount; }
    bool hasEditor() const { return !editor.isNull(); }

    void setDesign(const QImage& image, const QString& name);
    // A decodable image file becomes the design; anything else changes nothing.
    bool useDesignFile(const QString& path);
    // The clipboard's image becomes the design, or an error toast says there is none.
    void useClipboard();
    void realign();
    void scheduleCompare(bool immediate);
    // Moves the offset by whole points.
    void nudge(int x, int y);
    void setThreshold(double percent);
    void setGridStep(double points);
    void setColumns(double count);
    void setMode(QAMode mode);
    void setOpacity(double percent);
    void setSwipe(double fraction);
    void setSelected(std::optional<int> id);

    // Adds the placed design as a layer and boxes, counters and captions for the regions; false
    // when the editor has gone.
    bool putOnShot();
    void addGridLayer();
    void exportReport();

    // Shows a saved report in the file manager.
    std::function<bool(const QString&)> reveal;

    // The grid layer for a `width` × `height` image: lines every `step` pixels, columns over them.
    static QImage gridImage(int width, int height, double gridStep, double scale, double columns);

signals:
    void changed();

private:
    struct Generation {
        std::mutex lock;
        quint64 value = 0;
    };
    struct PreparedCache {
        qint64 designKey = 0;
        std::shared_ptr<const QAEngine::Prepared> prepared;
    };
    struct PlacedKey {
        qint64 designKey = 0;
        int dx = 0;
        int dy = 0;
        bool operator==(const PlacedKey&) const = default;
    };

    quint64 nextGeneration();
    static bool isStale(const std::weak_ptr<Generation>& state, quint64 generation);
    void startCompare(quint64 generation);
    void addImageLayer(const QImage& image, double opacity);

    QPointer<EditorWindowController> editor;
    UserDefaults& store;
    QImage shotImage;
    double shotScale = 1;
    QString shotTitle;
    QImage designImage;
    QString designSource;
    QImage placed;
    QImage difference;
    std::vector<QAEngine::Region> found;
    int offsetX = 0;
    int offsetY = 0;
    bool pending = false;
    QAMode shownMode = QAMode::overlay;
    double designOpacity = 40;
    double swipePosition = 0.5;
    std::optional<int> selectedRegion;
    double thresholdPercent = 8;
    double gridPoints = 8;
    double columnCount = 0;
    std::shared_ptr<Generation> generation = std::make_shared<Generation>();
    std::optional<PreparedCache> preparedCache;
    std::optional<PlacedKey> placedKey;
    QTimer compareTimer;
    quint64 timedGeneration = 0;
};
