// INI files (kernel32's private-profile functions).
//
// What the stand-in guarantees (Windows' own rules):
// - A file name without '\' or '/' is looked up in the Windows folder; others
//   are paths on the machine's disk (relative to the current directory). A
//   missing file reads as empty and is created by the first write.
// - Section and key names compare without case and without the blanks around
//   them. Lines before the first section belong to the unnamed section "".
//   Only the first section of a name is read.
// - Reads: the value after '=' without its leading and trailing blanks, and
//   without one pair of matching quotes ('...' or "...") around it; a missing
//   key, an empty key name or a line without '=' give the default (null: "")
//   without its trailing blanks, its quotes also removed. At most size-1
//   characters and a zero are copied; the result is the length copied.
// - Lists (a null section: section names; a null key: key names; a
//   section's lines) are zero-separated with a final extra zero. When they do
//   not fit, the last item is cut, two zeros end the buffer and the result is
//   size-2. Comment (';') and blank lines are never listed.
// - Writes edit the file in place: every other line, comment and blank line
//   stays byte for byte. A key is rewritten as "name=value" where it stands;
//   a new key follows the last non-blank line of its section; a new section
//   goes at the end of the file ("\r\n" line ends). Leading blanks of the
//   value are dropped. A null value deletes the key, a null key deletes every
//   section of that name with its lines. Writing the value a key already has
//   leaves the file untouched.
// - A write fails with ERROR_PATH_NOT_FOUND when the folder is missing,
//   ERROR_ACCESS_DENIED for a read-only file, ERROR_SHARING_VIOLATION while
//   another open keeps writers out and ERROR_DISK_FULL when the disk fills.
//   The file is replaced whole or not at all: a write that fails reports it
//   (FALSE) and leaves the file as it was.
// - A file that starts with a UTF-16 byte-order mark (FF FE, or FE FF) is
//   read as UTF-16 and written back in it; its text reaches the caller in the
//   ANSI code page (1252), a character without an ANSI form as '?'. A new
//   file is written in ANSI.
// - A write by any program is seen at the next read.
#pragma once

#include "platform/win32/types.h"

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);
// The decimal value of the key (leading blanks and a sign allowed, reading
// stops at the first other character, "12abc" is 12 and "abc" is 0); the
// default when the key is missing or empty.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
// Every "key=value" line of the section as stored (quotes kept), a line
// without '=' as it stands.
DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
// Replaces the lines of the section by the "key=value" strings of the
// zero-separated list (strings without '=' are skipped); a null list deletes
// the section.
BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
// The same on win.ini.
DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize);
BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
