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

// The capability probes of the start-up sequence.
void ProbeBandSupport();
void ReadIeee80211h();
void ReadAllowBW40InBGBand();

}  // namespace belvane
