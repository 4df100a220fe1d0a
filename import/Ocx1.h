// The media player window moved to the window toolkit, where the album
// views use it too.
#pragma once

#include "ui/Ocx1.h"
