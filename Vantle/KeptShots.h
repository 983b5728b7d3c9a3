#pragma once

#include "KivKit/Shot/Shot.h"

struct ShellServices;

// Where a shot goes when the road it was sent on (the editor, the uploader) is not
// part of this build: it is kept in the history, as its private copy, and the user is told where
// it is. A shot is never dropped in silence. Each of those modules replaces its road when it lands
// (HubWiring::wireHub for the editor, ShellServices for the uploader).
namespace KeptShots {

enum class Road { editor, upload };

void keep(const ShellServices& services, const ShotPtr& shot, Road road);

} // namespace KeptShots
