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

// "\\.\" plus the adapter's NetCfgInstanceId (or the family's device name
// on the old systems); empty until discovery sets it.
extern char DeviceIoPath[256];
// The adapter's driver key under HKLM; every registry access of the soft-AP
// addresses the adapter through it.
extern char g_AdapterClassKeyPath[256];
// First 21 characters of the upper-cased hardware id, and a zero.
extern char g_HardwareId[22];
extern int g_ChipKind;
extern int g_bMatchedUsb;
extern int g_bMatchedPci;
extern int g_bHtSupported;       // 802.11n
extern int g_b5GHzSupported;
extern int g_bIeee80211h;
extern int g_bBw40In24GHz;       // AllowBW40InBGBand

extern corvina::SetInfoQueue g_ApSetInfoQueue;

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
