#pragma once

#include "KivPlus/Beautify/BeautifySettings.h"

#include <QObject>
#include <QPointer>

class EditorWindowController;

// Beautify inside one editor window: the side panel's settings, and while it is on, the rendered
// result as the document's base image with the undecorated image kept in the document's decoration,
// so that undo, redo, crop and rotate carry it. Renders run off the main thread from fixed inputs;
// only the newest request's result, arriving while the document still shows the image it started
// from, reaches the document. Main thread.
class InlineBeautify : public QObject {
    Q_OBJECT
public:
    enum class Tab { background, watermark };

    // The editor's model, made on first use; it lives as long as the editor.
    static InlineBeautify& modelFor(EditorWindowController& editor);
    // Shows the side panel on the tab; the background tab also turns beautify on.
    static void open(EditorWindowController& editor, Tab tab);

    EditorWindowController* editor() const;
    Tab tab() const { return currentTab; }
    void setTab(Tab tab);
    const BeautifySettings& settings() const { return current; }
    // Stores the settings as the default of new panels and, while on, renders them.
    void setSettings(const BeautifySettings& settings);
    bool isOn() const { return on; }
    // On renders the settings into the document; off takes the decoration away (one undo step).
    void setOn(bool value);
    // Brings the switch in line with the document's live decoration, rendering nothing.
    void sync();
    int generation() const { return generationCount; }

    // The picture button's outcome: a picture the user chose, copied into beautify's folder and made
    // the background. False (nothing changed) when the file is no image or could not be copied.
    bool usePicture(const QString& file);

signals:
    void changed();

private:
    explicit InlineBeautify(EditorWindowController& editor);
    void applyNow();
    void remove();
    bool documentDecorated() const;

    QPointer<EditorWindowController> editorRef;
    Tab currentTab = Tab::background;
    BeautifySettings current;
    bool on = false;
    int generationCount = 0;
    bool quiet = false;
};
