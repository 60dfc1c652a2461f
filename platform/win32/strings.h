// The ANSI string helpers of the Win32-shaped interface (lstr*, wsprintf,
// character classes).
//
// Guarantees: null pointers are taken as empty strings (lstrlenA(NULL) is 0,
// a copy to NULL does nothing and returns NULL); lstrcpynA always ends the
// copy with a zero within `max` bytes; wsprintfA writes at most 1024 bytes
// with the zero, like Windows, and follows the Windows data model for its
// formats ("%ld" is 32 bits, "%ls" a WCHAR string). Character classes are
// those of the Windows-1252 code page.
#pragma once

#include <cstdarg>

#include "platform/win32/types.h"

int lstrlenA(LPCSTR s);
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max);
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int wsprintfA(LPSTR out, LPCSTR format, ...);
int wvsprintfA(LPSTR out, LPCSTR format, va_list args);
LPSTR CharUpperA(LPSTR s);
LPSTR CharLowerA(LPSTR s);
LPSTR CharNextA(LPCSTR s);
BOOL IsCharAlphaA(CHAR ch);
BOOL IsCharAlphaNumericA(CHAR ch);
BOOL IsCharUpperA(CHAR ch);
BOOL IsCharLowerA(CHAR ch);
