// Date formatting of the user's locale (kernel32's NLS shapes).
//
// What the stand-in guarantees:
// - The user's locale (LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT) is
//   English (United States): DATE_SHORTDATE is "M/d/yyyy", DATE_LONGDATE
//   "dddd, MMMM d, yyyy".
// - A picture may use d, dd, ddd, dddd, M, MM, MMM, MMMM, y, yy, yyyy and
//   text in single quotes; with a picture the flags must be 0.
// - A null date takes the current local time. Size protocol as on Windows:
//   size 0 returns the characters needed with the zero; a buffer too small
//   gives 0 and ERROR_INSUFFICIENT_BUFFER; a date out of range gives 0 and
//   ERROR_INVALID_PARAMETER.
#pragma once

#include "platform/win32/types.h"

#ifndef DATE_SHORTDATE
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#endif

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size);
