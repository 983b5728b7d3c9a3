#pragma once

#include "KivKit/UI/SVGIcon.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

class EdButton;
class EditorWindowController;
class KivToggle;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The pieces the resize and expand sheets share: header, unit field, preset chip, buttons, and
// the dialog that holds them.

// A rounded rectangle in the editor's background colour, outlined by a 1-unit line.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius;
};

// An icon tile, a bold title and a monospaced subtitle.
class SheetHeader : public QWidget {
    Q_OBJECT
public:
    SheetHeader(SVGIcon icon, const QString& title, QWidget* parent = nullptr);
    void setSubtitle(const QString& text);
    QString subtitle() const;

private:
    QLabel* subtitleLabel;
};

// A label over a field box holding the number and its unit word. Typed text keeps only digits and
// full stops; `edited` follows every change the user makes, also one the filter undid.
class UnitField : public QWidget {
    Q_OBJECT
public:
    UnitField(const QString& label, QWidget* parent = nullptr);
    // Shows a text without reporting it as an edit.
    void setText(const QString& text);
    QString text() const;
    void setUnit(const QString& unit);
    QLineEdit* lineEdit() const { return field; }

signals:
    void edited(const QString& text);

private:
    QLineEdit* field;
    QLabel* unitLabel;
};

// A small rounded button that is drawn lit when on.
class PresetChip : public QAbstractButton {
    Q_OBJECT
public:
    PresetChip(const QString& title, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return lit; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit = false;
};

// A window-modal sheet of the editor: a frameless panel hanging from the top of the editor's
// window, centred on it and moving with it, without window controls of its own. Esc cancels,
// Return confirms while the confirming button is enabled. Subclasses fill `body` and keep their
// texts current in `refresh`.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    SheetDialog(const QString& applyTitle, QWidget* parent);
    EdButton* applyButton() const { return apply; }
    EdButton* cancelButton() const { return cancel; }

    // Opens a sheet of type View on the editor's window (nothing without one), after ending text
    // editing. The sheet's state starts from the shot's pixel size and scale and the editor's unit;
    // what the sheet confirms goes to `apply` while the editor is still there.
    template <class View, class State, class Editor, class Result>
    static View* presentOn(Editor& editor, void (*apply)(Editor&, Result))
    {
        QWidget* window = editor.window();
        if (!window)
            return nullptr;
        editor.canvas().endTextEditing();
        const auto& shot = editor.editorDocument()->shot();
        QPointer<Editor> weak(&editor);
        auto* view = new View(
            State(QSizeF(shot->image.size()), shot->scale, editor.model().unitPx()),
            [weak, apply](Result result) {
                if (weak)
                    apply(*weak, result);
            },
            window);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->open();
        return view;
    }

protected:
    // Builds the unit row ("Unit" and a pt/px picker) bound to `choose`.
    QWidget* unitRow(bool unitPx, std::function<void(bool)> choose);
    // "Presets" over the rows of chips.
    QWidget* presets(const QList<QList<PresetChip*>>& rows);
    QLabel* note(const QString& text);
    KivToggle* toggle(const QString& text, bool on);
    // Enables or dims the confirming button.
    void setApplyEnabled(bool enabled);
    virtual void confirm() = 0;
    // After an edit of the editor's image: clears the crop region and refits; when the document
    // stayed as it was although the edit should have changed it (the new image could not be
    // allocated), says so instead.
    static void finishImageEdit(EditorWindowController& editor, bool failed, const QString& failure);
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* body;

private:
    // Hangs the sheet from the top of its editor's window, centred.
    void place();

    EdButton* cancel;
    EdButton* apply;
};
