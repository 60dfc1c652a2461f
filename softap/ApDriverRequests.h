// The soft-AP utility's two driver requests and the adapter globals that
// discovery sets once. The request and its retry queue are the station
// utility's mechanism with the soft-AP's own set bits (0x00800000), device
// path and queue.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/OidRequester.h"

namespace belvane {

using corvina::_SET_INFORMATION_DATA;

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ApDriverRequestsGlobals {
  static constexpr char kProgram[] = "Belvane";
  // "\\.\" plus the adapter's NetCfgInstanceId (or the family's device name
  // on the old systems); empty until discovery sets it.
  char DeviceIoPath_[256] = "";
  // The adapter's driver key under HKLM; every registry access of the soft-AP
  // addresses the adapter through it.
  char g_AdapterClassKeyPath_[256] = "";
  // First 21 characters of the upper-cased hardware id, and a zero.
  char g_HardwareId_[22] = "";
  int g_ChipKind_ = 0;
  int g_bMatchedUsb_ = 0;
  int g_bMatchedPci_ = 0;
  int g_bHtSupported_ = 0;  // 802.11n
  int g_b5GHzSupported_ = 0;
  int g_bIeee80211h_ = 0;
  int g_bBw40In24GHz_ = 0;  // AllowBW40InBGBand
  corvina::SetInfoQueue g_ApSetInfoQueue_;
  // What the driver reported at the last start of the access point.
  WORD g_DriverVersion_ = 0;
};
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, DeviceIoPath)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_AdapterClassKeyPath)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_HardwareId)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_ChipKind)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_bMatchedUsb)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_bMatchedPci)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_bHtSupported)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_b5GHzSupported)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_bIeee80211h)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_bBw40In24GHz)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_ApSetInfoQueue)
AFX_PROCESS_GLOBAL(ApDriverRequestsGlobals, g_DriverVersion)
#define DeviceIoPath DeviceIoPath_()
#define g_AdapterClassKeyPath g_AdapterClassKeyPath_()
#define g_HardwareId g_HardwareId_()
#define g_ChipKind g_ChipKind_()
#define g_bMatchedUsb g_bMatchedUsb_()
#define g_bMatchedPci g_bMatchedPci_()
#define g_bHtSupported g_bHtSupported_()
#define g_b5GHzSupported g_b5GHzSupported_()
#define g_bIeee80211h g_bIeee80211h_()
#define g_bBw40In24GHz g_bBw40In24GHz_()
#define g_ApSetInfoQueue g_ApSetInfoQueue_()
#define g_DriverVersion g_DriverVersion_()

// One query with the OID unchanged; TRUE when the driver answered.
BOOL QueryApOid(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned);
// One set with 0x00800000 ORed in; a refused first send is queued for
// 500 ms re-sends while `attempts` allows. TRUE only when the first send
// succeeded.
BOOL SetApOidWithRetry(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts);
void CALLBACK ApPendingSetTimerProc(HWND hwnd, UINT msg, UINT_PTR timerId, DWORD time);
// Drops every queued set (program end, tests).
void FlushApPendingSets();

// 1 when DeviceIoPath opens; sends nothing.
int IsAdapterPresent();
// TRUE unless the driver answers OID_KX_AP_OP_MODE with a value other than 1.
BOOL IsApModeActive();
// 2 x count hexadecimal characters into count bytes.
void ApHexToBytes(const char* hex, BYTE* out, int count);

// Queries OID_GEN_DRIVER_VERSION (2 bytes) into g_DriverVersion, cleared
// first; the query's result.
BOOL QueryDriverVersion();

// One associated station as OID_KX_AP_MAC_TABLE lists it; chips of kinds 0
// to 5 give only the first 8 bytes.
struct _AP_STATION_ENTRY {
  BYTE mac[6];
  BYTE aid;
  BYTE powerSave;        // non-zero: the station is in power-save mode
  WORD transmitSetting;  // bits 0-6 MCS or rate, 7 40 MHz, 8 short GI, 9-10 STBC, 14-15 PHY mode
};
static_assert(sizeof(_AP_STATION_ENTRY) == 10);

constexpr DWORD kApStationMax = 32;
// The answer of OID_KX_AP_MAC_TABLE: the count of valid entries, then the
// entries back to back (8 or 10 bytes each).
struct _AP_STATION_TABLE {
  DWORD count;
  BYTE entries[kApStationMax * sizeof(_AP_STATION_ENTRY)];
};
static_assert(sizeof(_AP_STATION_TABLE) == 324);

// Queries the table in one form: `wide` asks for 324 bytes of 10-byte
// entries, otherwise 260 bytes of 8-byte entries. FALSE when the query fails.
BOOL QueryApStationTable(bool wide, _AP_STATION_TABLE* table);
// The count, never above the 32 entries the table holds.
DWORD ApStationCount(const _AP_STATION_TABLE& table);
// Entry `index` of a table of that form; the 8-byte form leaves
// transmitSetting 0.
_AP_STATION_ENTRY ApStationEntry(const _AP_STATION_TABLE& table, DWORD index, bool wide);

// The capability probes of the start-up sequence.
void ProbeBandSupport();
void ReadIeee80211h();
void ReadAllowBW40InBGBand();

}  // namespace belvane
