#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ColorWell;
class GradientSwatch;
class InlineBeautify;
class PlusSegment;
class PlusSwitchRow;
class PlusTabs;
class PlusTrack;
class QVBoxLayout;

// The editor's beautify side panel over one editor's model: tabs for the background and the
// watermark; on the background tab the switch that turns beautify on and the controls of its
// settings, each change written through the model at once. Rebuilt in the new language when the
// interface language changes.
class InlineBeautifyView : public QWidget {
    Q_OBJECT
public:
    explicit InlineBeautifyView(InlineBeautify& model, QWidget* parent = nullptr);

    PlusTabs* tabs() const { return tabRow; }
    PlusSwitchRow* backgroundSwitch() const { return onSwitch; }
    QWidget* controls() const { return controlBox; }
    PlusTrack* paddingTrack() const { return padding; }
    PlusTrack* cornerTrack() const { return corner; }
    PlusSegment* shadowSegment() const { return shadow; }
    PlusSegment* ratioSegment() const { return ratio; }
    const QList<GradientSwatch*>& swatches() const { return swatchList; }
    ColorWell* colorWell() const { return well; }

    // "Padding · 64 pt", "Corner radius · 12 pt" in the interface language.
    static QString paddingTitle(double points);
    static QString cornerTitle(double points);

private:
    void rebuild();
    void refresh();
    QWidget* buildBackgroundPage();
    void choosePicture();

    QPointer<InlineBeautify> model;
    QVBoxLayout* stack;
    PlusTabs* tabRow = nullptr;
    QWidget* page = nullptr;
    PlusSwitchRow* onSwitch = nullptr;
    QWidget* controlBox = nullptr;
    PlusTrack* padding = nullptr;
    PlusTrack* corner = nullptr;
    PlusSegment* shadow = nullptr;
    PlusSegment* ratio = nullptr;
    QList<GradientSwatch*> swatchList;
    ColorWell* well = nullptr;
    int shownTab = -1;
};
