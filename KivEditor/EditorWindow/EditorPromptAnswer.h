#pragma once

// The answer to an editor's save prompt; the buttons stand in this order.
enum class EditorPromptAnswer { save, cancel, dontSave };
