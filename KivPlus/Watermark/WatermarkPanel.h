#pragma once

#include "KivPlus/Watermark/WatermarkPreset.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DashedButton;
class PlusField;
class PlusSegment;
class PlusSwitchRow;
class PlusTrack;
class QVBoxLayout;
class WatermarkLogoChip;
class WatermarkPositionGrid;
class WatermarkPresetRow;
class WatermarkStore;

// The watermark tab of the editor's side panel: the switch, the preset list (choose, add, rename,
// delete), every field of the active preset and the rule of when it applies. It keeps nothing of
// its own: each change goes straight to the store, and it redraws from the store whenever the store
// or the interface language changes. Main thread.
class WatermarkPanel : public QWidget {
    Q_OBJECT
public:
    explicit WatermarkPanel(WatermarkStore& store, QWidget* parent = nullptr);

    // The slider titles for a value, in the interface language.
    static QString sizeTitle(double percent);
    static QString opacityTitle(double opacity);
    static QString marginTitle(double points);

    // The rename prompt (answers the new text, or none when cancelled) and the logo chooser (the
    // chosen file, or none); replaceable so that tests answer them.
    static std::function<std::optional<QString>(QWidget* parent, const QString& current)> askName;
    static std::function<std::optional<QString>(QWidget* parent)> chooseLogo;

    PlusSwitchRow* enabledSwitch() const { return enabled; }
    const QList<WatermarkPresetRow*>& presetRows() const { return rows; }
    DashedButton* newPresetButton() const { return addButton; }
    PlusSegment* contentSegment() const { return content; }
    PlusField* textField() const { return text; }
    WatermarkLogoChip* logoChip() const { return logo; }
    WatermarkPositionGrid* positionGrid() const { return grid; }
    PlusTrack* sizeTrack() const { return size; }
    PlusTrack* opacityTrack() const { return opacity; }
    PlusTrack* marginTrack() const { return margin; }
    PlusSwitchRow* autoColorSwitch() const { return autoColor; }
    PlusSwitchRow* diagonalSwitch() const { return diagonal; }
    PlusSegment* applySegment() const { return apply; }

    // The flows behind the controls, run as a click or a drop runs them. A logo file is read and
    // copied on a worker; the preset of that id gets the copy afterwards.
    void renamePreset(const QString& id);
    void useLogoFile(const QString& file, const QString& presetID);

private:
    void rebuildIfShapeChanged();
    void rebuild();
    void refresh();
    QString shape() const;
    QWidget* buildPresetBlock();
    QWidget* buildContentBlock(const WatermarkPreset& preset);
    QWidget* buildPlacementBlock(const WatermarkPreset& preset);
    QWidget* buildColourBlock(const WatermarkPreset& preset);
    QWidget* buildApplyBlock();
    // The active preset, or a blank one whose writes change nothing.
    WatermarkPreset edited() const;
    void write(const std::function<void(WatermarkPreset&)>& change);
    void pickLogo();
    void dropLogo(const QString& file);

    WatermarkStore& store;
    QVBoxLayout* stack;
    QString builtShape;
    PlusSwitchRow* enabled = nullptr;
    QList<WatermarkPresetRow*> rows;
    DashedButton* addButton = nullptr;
    PlusSegment* content = nullptr;
    PlusField* text = nullptr;
    WatermarkLogoChip* logo = nullptr;
    WatermarkPositionGrid* grid = nullptr;
    PlusTrack* size = nullptr;
    PlusTrack* opacity = nullptr;
    PlusTrack* margin = nullptr;
    PlusSwitchRow* autoColor = nullptr;
    PlusSwitchRow* diagonal = nullptr;
    PlusSegment* apply = nullptr;
};
