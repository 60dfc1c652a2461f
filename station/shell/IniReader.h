// The program's own ini beside the executable: the executable's path with
// its extension replaced ("Corvina.exe" -> "Corvina.ini"). Only read, never
// written.
#pragma once

#include <cstddef>

#include "platform/Win32.h"

namespace corvina {

// Reads [section] key of the program ini into out (outSize bytes, always
// zero-terminated, cut to fit) and returns out. Values are read up to 255
// characters; `extension` is "ini" for every caller except the device-family
// reader ("INI"). An empty buffer (outSize 0) is left untouched.
char* ReadIniString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, char* out, size_t outSize,
                    LPCSTR extension = "ini");

template <size_t N>
char* ReadIniString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, char (&out)[N], LPCSTR extension = "ini") {
  return ReadIniString(section, key, defaultValue, out, N, extension);
}

// The shape adapter discovery takes for its own reads of the ini.
void ReadIniStringForDiscovery(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD outSize);

// True when [section] key of the program ini reads exactly as `expected`.
bool IniFlagIs(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR expected);

}  // namespace corvina
