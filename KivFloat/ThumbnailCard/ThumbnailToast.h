#pragma once

#include "KivKit/Shot/Shot.h"

// Where the shell hands a finished shot to be shown as a thumbnail card. Any thread.
namespace ThumbnailToast {

void show(const ShotPtr& shot);
void dismissAll();

} // namespace ThumbnailToast
