#pragma once

#include "KivPlus/Kit/PlusFill.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DesignQAModel;
class PlusButton;
class PlusGroup;
class PlusLabel;
class PlusTabs;
class PlusTrack;
class QVBoxLayout;

// The design QA window's side panel: the design's source, the display mode, opacity and threshold,
// the alignment with its nudges, the list of regions and the spacing grid. Every control calls one
// model operation or writes one model property; the panel shows the model after each change.
class QAPanel : public PlusFill {
    Q_OBJECT
public:
    QAPanel(DesignQAModel& model, std::function<void()> chooseFile, QWidget* parent = nullptr);

    // The titles that carry values, as the panel shows them now.
    static QString alignmentTitle(int dx, int dy, double scale);
    static QString regionsTitle(std::size_t count);
    static QString columnsTitle(double columns);

private:
    void refresh();
    void rebuildRows();

    QPointer<DesignQAModel> model;
    PlusLabel* designLabel = nullptr;
    PlusTabs* tabs = nullptr;
    PlusTrack* opacity = nullptr;
    PlusTrack* threshold = nullptr;
    PlusGroup* alignment = nullptr;
    QWidget* nudgeRow = nullptr;
    PlusGroup* regionsGroup = nullptr;
    QVBoxLayout* rows = nullptr;
    PlusTrack* step = nullptr;
    PlusTrack* columns = nullptr;
};
