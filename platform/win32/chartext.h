// Multibyte string comparison of the C runtime.
//
// What the stand-in guarantees:
// - _mbsicmp compares byte strings of the ANSI code page without regard to
//   the case of A-Z and a-z; it returns -1, 0 or 1 like a strcmp that
//   stops at the first difference. A null string sorts before any other.
//   It never reads past either terminating zero.
#pragma once

#include "platform/win32/types.h"

int _mbsicmp(const unsigned char* a, const unsigned char* b);
