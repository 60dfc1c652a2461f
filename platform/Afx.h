// The framework-shaped interface of the platform layer: application object,
// windows and dialogs, controls, strings and collections. Each class has its
// own header under platform/afx/; this header includes them all.
#pragma once

#include "platform/Win32.h"
