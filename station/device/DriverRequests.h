// Every conversation with the adapter's driver: one OID query or set per
// call on a freshly opened handle of the adapter's device, and the queue of
// refused sets that are sent again on 500 ms thread timers.
//
// All of it belongs to the UI thread: the retry timers are thread timers
// dispatched by the UI thread's message loop, and nothing locks the queue.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/OidRequester.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct DriverRequestsGlobals {
  static constexpr char kProgram[] = "Corvina";
  // "\\.\" plus the adapter's NetCfgInstanceId (or the chip family's device
  // name on the old systems); written by adapter discovery only.
  char DeviceIoPath_[256] = "";
  SetInfoQueue g_SetInfoQueue_;
};
AFX_PROCESS_GLOBAL(DriverRequestsGlobals, DeviceIoPath)
AFX_PROCESS_GLOBAL(DriverRequestsGlobals, g_SetInfoQueue)
#define DeviceIoPath DeviceIoPath_()
#define g_SetInfoQueue g_SetInfoQueue_()

// Reads one OID into `buffer`; true when the driver answered (the buffer is
// defined only then). When the device does not open, `bytesReturned` is left
// as it was.
BOOL QueryOid(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned);

// Writes one OID with 0xFF800000 ORed in. True only when the first attempt
// succeeded; when it is refused and `attempts` allows more, a copy of the data
// is queued and sent again every 500 ms until the driver takes it or the
// attempts run out (the result is still false).
BOOL SetOidWithRetry(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts);

// The retry queue's thread-timer procedure.
void CALLBACK PendingSetTimerProc(HWND hwnd, UINT msg, UINT_PTR timerId, DWORD time);

// Drops every pending set without sending it (shutdown). Their timers stay
// armed and kill themselves at their next tick.
void FlushPendingSets();

// 1 when DeviceIoPath opens, else 0; sends nothing.
int IsAdapterPresent();
// 0 only when the driver answers OID_KX_OP_MODE with a non-zero value.
int IsStationMode();

}  // namespace corvina
