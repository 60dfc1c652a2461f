// One-shot registry reads: open, enumerate or read one thing, close.
#pragma once

#include "platform/Win32.h"

namespace wanpick {

#define REGACCESS_OK 1
#define REGACCESS_OPEN_FAILED (-4)
#define REGACCESS_READ_FAILED (-5)

// The name of subkey `index` of root\keyPath into `name` (256 bytes).
int RegEnumKeyAt(HKEY root, LPCSTR keyPath, DWORD index, LPSTR name);
// The value `valueName` of root\keyPath: its type into *type and its bytes
// into data, *size being the buffer's size in and the value's size out.
int RegReadValue(HKEY root, LPCSTR keyPath, LPCSTR valueName, LPDWORD type, LPBYTE data, LPDWORD size);

// The description of the adapter behind a network connection: its driver's
// DriverDesc when the registry leads from the connection's name to it, else
// the connection name itself (both cut to fit `out`, 128 bytes). 1 when the
// description was found.
int GetAdapterDescription(LPCSTR connectionName, LPSTR out);

}  // namespace wanpick
