#include "station/settings/RegisterDump.h"

#include <cstdio>
#include <cstdlib>

#include "station/device/DwordText.h"
#include "station/device/WholeFile.h"

namespace corvina {

DWORD HexValue(const CString& text) { return DwordFromText(text, 16); }
DWORD DecValue(const CString& text) { return DwordFromText(text, 10); }

BOOL WriteRegisterDump(const char* file, DWORD kind, DWORD first, DWORD last, DWORD step, const char* format,
                       const RegisterQuery& query, DWORD valueMask) {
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
    const int n = std::snprintf(line, sizeof line, format, at, value & valueMask);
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

bool CRegisterRequests::QueryText(DWORD kind, DWORD offset, CString& text) const {
  DWORD value = 0;
  if (!m_Query(kind, offset, &value)) return false;
  if (m_SettleMs) Sleep(m_SettleMs);
  switch (kind) {
    case REGISTER_MAC:
      // Eight upper-case digits whatever the C library makes of a pointer.
      text.Format("%08X", value);
      break;
    case REGISTER_BBP:
      text.Format("%02X", value & 0xFF);
      break;
    case REGISTER_RF:
      text.Format("%02x", value & 0xFF);
      break;
    default:
      text.Format("%04x", value & 0xFFFF);
      break;
  }
  return true;
}

void CRegisterRequests::SetText(DWORD kind, DWORD offset, const CString& valueText) const {
  m_Set(kind, offset, HexValue(valueText));
}

BOOL CRegisterRequests::Dump(DWORD kind, DWORD first, DWORD last) const {
  const RegisterQuery query = [this](DWORD k, DWORD at, DWORD* value) { m_Query(k, at, value); };
  switch (kind) {
    case REGISTER_MAC:
      // Whole registers only: from the next four-byte boundary above the
      // first offset to the one at or below the last.
      return WriteRegisterDump("MacDump.txt", kind, (first + 1) & ~3u, last & ~3u, 4, "%08x = %08X\r\n", query);
    // Baseband and RF registers are bytes: a line shows the answer's low
    // byte as the query does, and ids past 255 give no line at all.
    case REGISTER_BBP:
      return WriteRegisterDump("BaseBandDump.txt", kind, first, last > 255 ? 255 : last, 1, "%03u = %02X\r\n",
                               query, 0xFF);
    case REGISTER_RF:
      return WriteRegisterDump("RFDump.txt", kind, first, last > 255 ? 255 : last, 1, "%03u = %02X\r\n", query,
                               0xFF);
    default:
      return WriteRegisterDump("EEPROMDump.txt", kind, first, last, 2, "%08x = %04x\r\n", query);
  }
}

BOOL RegisterDumpRange(const CString& firstText, const CString& secondText, DWORD (*parse)(const CString&),
                       const char* message, DWORD* first, DWORD* last) {
  *first = 0;
  *last = 0;
  if (secondText.IsEmpty()) return TRUE;
  *first = parse(firstText);
  *last = parse(secondText);
  if (*last >= *first) return TRUE;
  AfxMessageBox(message, MB_OK);
  return FALSE;
}

}  // namespace corvina
