#pragma once

#include <QWidget>

class EditorModel;
class EdButton;
class QLabel;

// The crop tool's section: a hint while no region is drawn, else the region's size in the shown
// unit with Cancel and Crop.
class CropSection : public QWidget {
    Q_OBJECT
public:
    CropSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh();
    QLabel* hintLabel() const { return hint; }
    QLabel* sizeLabel() const { return size; }
    EdButton* cancelButton() const { return cancel; }
    EdButton* cropButton() const { return crop; }
    // "151 × 100 pt".
    static QString sizeText(const EditorModel& model, const QRectF& region);

private:
    void applyCrop();

    EditorModel& model;
    QLabel* hint;
    QLabel* size;
    QWidget* buttons;
    EdButton* cancel;
    EdButton* crop;
};
