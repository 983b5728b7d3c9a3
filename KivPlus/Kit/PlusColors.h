#pragma once

#include "KivKit/UI/EditorTokens.h"

// Colours of the extra tools that the editor's own tokens do not hold; each resolves by the
// appearance of the widget that draws it, like the editor's.
namespace PlusColors {

// Text in the mascot's lime (the "detected" badge, the keys of the bug report's context): the lime
// itself on the dark surfaces, where it reads well; on the light ones a deep olive of the same hue,
// as the lime reads at barely 1.3 : 1 on white.
const Ed::DynamicColor& limeText();

} // namespace PlusColors
