/*
 * Sends the soft-AP's queries and sets to the adapter's driver and fills the capability globals
 * from the answers and the registry. Each request goes through a requester built on the spot from
 * the process-wide device path and retry queue, so DeviceIoPath must be set first. A refused set
 * can wait in the queue until the timer callback re-sends it or a flush drops it. ProbeBandSupport
 * also needs the adapter's class key path.
 */
#include "softap/ApDriverRequests.h"

#include <cstdlib>
#include <cstring>

#include "softap/ApOids.h"
#include "softap/ApRegistry.h"
#include "station/device/OsHelpers.h"

namespace belvane {

namespace {

// Made at each call: the device path and the retry queue are the calling
// process's.
corvina::COidRequester Requester() {
  return corvina::COidRequester(DeviceIoPath, OID_AP_SET_MARK, g_ApSetInfoQueue, ApPendingSetTimerProc);
}

}  // namespace

BOOL QueryApOid(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) {
  if (bytesReturned) *bytesReturned = 0;
  return Requester().Query(oid, buffer, length, bytesReturned);
}

BOOL SetApOidWithRetry(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts) {
  return Requester().Set(oid, buffer, length, bytesReturned, attempts, corvina::g_OsKind);
}

void CALLBACK ApPendingSetTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) { Requester().Tick(timerId); }

void FlushApPendingSets() { Requester().Flush(); }

BOOL QueryDriverVersion() {
  g_DriverVersion = 0;
  WORD version = 0;
  DWORD returned = 0;
  const BOOL ok = QueryApOid(OID_GEN_DRIVER_VERSION, &version, sizeof version, &returned);
  g_DriverVersion = version;
  return ok;
}

BOOL QueryApStationTable(bool wide, _AP_STATION_TABLE* table) {
  *table = {};
  DWORD returned = 0;
  return QueryApOid(OID_KX_AP_MAC_TABLE, table, wide ? sizeof(*table) : 4 + kApStationMax * 8, &returned);
}

DWORD ApStationCount(const _AP_STATION_TABLE& table) {
  return table.count > kApStationMax ? kApStationMax : table.count;
}

_AP_STATION_ENTRY ApStationEntry(const _AP_STATION_TABLE& table, DWORD index, bool wide) {
  _AP_STATION_ENTRY entry{};
  const size_t size = wide ? sizeof entry : 8;
  // An index past the table gives an all-zero entry. The width must be the one the table was
  // queried with: entry 3 starts at byte 30 in the wide form and at byte 24 in the narrow one.
  if (index < kApStationMax) std::memcpy(&entry, table.entries + size * index, size);
  return entry;
}

int IsAdapterPresent() { return Requester().DeviceOpens() ? 1 : 0; }

BOOL IsApModeActive() {
  DWORD mode = 1;
  DWORD returned = 0;
  // A failed query counts as active; only an answer other than 1 reports the mode as off.
  if (QueryApOid(OID_KX_AP_OP_MODE, &mode, sizeof mode, &returned) && mode != 1) return FALSE;
  return TRUE;
}

void ApHexToBytes(const char* hex, BYTE* out, int count) { corvina::HexToBytes(hex, out, count); }

void ProbeBandSupport() {
  g_b5GHzSupported = 0;
  DWORD reply[5] = {};
  DWORD returned = 0;
  if (QueryApOid(OID_802_11_NETWORK_TYPES_SUPPORTED, reply, sizeof reply, &returned)) {
    // The reply has room for four types, whatever count the driver claims.
    DWORD count = reply[0] > 4 ? 4 : reply[0];
    for (DWORD i = 0; i < count; ++i)
      if (reply[1 + i] == 2) g_b5GHzSupported = 1;
  }
  if (!g_b5GHzSupported) return;
  HKEY key = nullptr;
  // From here on a failed read leaves the driver's answer of 1 standing; the registry can only
  // take 5 GHz support away.
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  BYTE data[64] = {};
  DWORD size = sizeof data;
  LSTATUS rc = RegQueryValueExA(key, "CountryWirelessMode", nullptr, nullptr, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return;
  DWORD value = static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8) |
                (static_cast<DWORD>(data[2]) << 16) | (static_cast<DWORD>(data[3]) << 24);
  // The top four bits decide: bytes 00 00 00 10 give 0x10000000 and keep support, 00 00 00 20
  // clear it.
  g_b5GHzSupported = (value >> 28) == 1 ? 1 : 0;
}

void ReadIeee80211h() {
  long value = 0;
  g_bIeee80211h = ReadClassKeyNumber("IEEE80211H", &value) && value == 1 ? 1 : 0;
}

void ReadAllowBW40InBGBand() {
  long value = 0;
  // Unlike the 802.11h flag, which a failed read clears, this one keeps its earlier value when the
  // number cannot be read.
  if (ReadClassKeyNumber("AllowBW40InBGBand", &value)) g_bBw40In24GHz = value == 1 ? 1 : 0;
}

}  // namespace belvane
