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

// Code pages of the conversions below. The machine's ANSI code page (the
// system code page, CP_ACP) is Windows-1252, as on an English Windows.
#ifndef CP_ACP
#define CP_ACP 0
#define CP_THREAD_ACP 3
#endif

// 1252, the ANSI code page.
UINT GetACP();

// Text of the ANSI code page (CP_ACP, CP_THREAD_ACP or 1252; other code
// pages fail with ERROR_INVALID_PARAMETER) to UTF-16 and back, as Windows
// converts it: one character a byte, bytes 0x80-0x9F to the characters
// Windows-1252 gives them (0x80 is U+20AC) and the five bytes it leaves
// undefined to the control characters of the same code. A length of -1
// takes the text up to and with its terminating zero; an output size of 0
// returns the size needed; an output too small fails with
// ERROR_INSUFFICIENT_BUFFER; a length of 0 fails with
// ERROR_INVALID_PARAMETER. A UTF-16 character the code page cannot hold
// becomes `defaultChar` ('?' when null), and *usedDefaultChar (when given)
// says whether that happened. `flags` must be 0.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR out, int chars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int chars, LPSTR out, int bytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);
