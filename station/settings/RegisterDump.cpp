#include "station/settings/RegisterDump.h"

#include <cstdio>
#include <cstdlib>

#include "station/device/WholeFile.h"

namespace corvina {

DWORD HexValue(const CString& text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 16)); }
DWORD DecValue(const CString& text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 10)); }

BOOL WriteRegisterDump(const char* file, DWORD kind, DWORD first, DWORD last, DWORD step, const char* format,
                       const RegisterQuery& query) {
  // Written beside and renamed at the end, so a dump that fails half way
  // leaves the earlier dump of that name whole.
  CWholeFile out;
  if (!out.Open(file)) {
    AfxMessageBox("The dump file cannot be created.", MB_OK);
    return FALSE;
  }
  DWORD value = 0;
  for (DWORD at = first; at <= last; at += step) {
    // A register the driver does not answer repeats the value read before.
    query(kind, at, &value);
    char line[64];
    const int n = std::snprintf(line, sizeof line, format, at, value);
    if (!out.Write(line, static_cast<DWORD>(n))) {
      // A full disk must not pass for a complete dump.
      AfxMessageBox("The dump file cannot be written.", MB_OK);
      return FALSE;
    }
    if (last - at < step) break;  // the next step would pass the end (or wrap)
  }
  if (!out.Commit()) {
    AfxMessageBox("The dump file cannot be written.", MB_OK);
    return FALSE;
  }
  return TRUE;
}

}  // namespace corvina
