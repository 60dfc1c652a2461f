// Text typed into an edit or stored in a file or the registry, read into a
// DWORD. Every such read goes through here, so that a number reads the same
// wherever it is typed or stored.
#pragma once

#include "platform/Win32.h"

namespace corvina {

// The number at the start of `text` as Windows' C runtime strtoul reads it
// into its 32-bit unsigned long: leading blanks, an optional sign, then the
// digits of `base` (2 to 36; base 16 also takes a leading "0x"). A value
// past 0xFFFFFFFF saturates at 0xFFFFFFFF, never wraps; a minus sign negates
// the value modulo 2^32, as strtoul does; no digits (or a null text) give 0.
// `*overflow` (when given) says whether the value saturated.
DWORD DwordFromText(const char* text, int base = 10, bool* overflow = nullptr);

}  // namespace corvina
