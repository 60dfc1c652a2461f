// The Win32-shaped interface of the platform layer: everything the system's
// code calls of the operating system. Each group of functions has its own
// header under platform/win32/; this header includes them all.
#pragma once

#include "platform/win32/types.h"
