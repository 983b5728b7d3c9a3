#pragma once

// Helpers of the editor window's tests.
namespace EditorWindowHarness {

// Closes every open editor without a question, hands over the history renders of the closes and
// forgets the shared lists and hooks, so that the next test starts from nothing.
void closeAllEditors();

} // namespace EditorWindowHarness
