#pragma once

#include "KivEditor/EditorDocument.h"

#include <optional>

// What the drafts service reads of an open editor window. The editor window controller
// implements it; the service never keeps a window alive.
class EditorDraftWindow {
public:
    virtual ~EditorDraftWindow() = default;
    // The window's document, fixed for the window's life.
    virtual EditorDocumentPtr editorDocument() const = 0;
    // The window's model's tick: it grows with every committed change of the document.
    virtual int modelTick() const = 0;
    // The tick at which the window last delivered its image (copy, save, upload, pin, drag,
    // another export); none before the first delivery.
    virtual std::optional<int> deliveredTick() const = 0;
};
