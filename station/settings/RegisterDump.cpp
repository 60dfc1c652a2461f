#include "station/settings/RegisterDump.h"

#include <cstdio>
#include <cstdlib>

namespace corvina {

DWORD HexValue(const CString& text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 16)); }
DWORD DecValue(const CString& text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 10)); }

BOOL WriteRegisterDump(const char* file, DWORD kind, DWORD first, DWORD last, DWORD step, const char* format,
                       const RegisterQuery& query) {
  HANDLE out = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    AfxMessageBox("The dump file cannot be created.", MB_OK);
    return FALSE;
  }
  DWORD value = 0;
  for (DWORD at = first; at <= last; at += step) {
    // A register the driver does not answer repeats the value read before.
    query(kind, at, &value);
    char line[64];
    const int n = std::snprintf(line, sizeof line, format, at, value);
    DWORD written = 0;
    if (!WriteFile(out, line, static_cast<DWORD>(n), &written, nullptr) || written != static_cast<DWORD>(n)) {
      // A full disk must not pass for a complete dump.
      CloseHandle(out);
      AfxMessageBox("The dump file cannot be written.", MB_OK);
      return FALSE;
    }
    if (last - at < step) break;  // the next step would pass the end (or wrap)
  }
  CloseHandle(out);
  return TRUE;
}

}  // namespace corvina
