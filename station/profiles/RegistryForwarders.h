// The registry operations the profile list page and the profile editor
// offer: each hands its arguments unchanged to the hidden window's operation
// of the same name and returns its result (ERROR_INVALID_HANDLE while there
// is no hidden window).
#pragma once

#include "platform/Win32.h"

namespace corvina {

class CRegistryForwarders {
 public:
  LSTATUS RegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
  LSTATUS RegSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                      LPCSTR keyPath, HKEY root, BOOL encrypt);
  LSTATUS RegQueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt);
  LSTATUS RegCreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                       LPSECURITY_ATTRIBUTES security, HKEY* key, DWORD* disposition);
  LSTATUS RegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath);
  LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath);
  LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath);
};

}  // namespace corvina
