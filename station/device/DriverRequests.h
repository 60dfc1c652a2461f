// Every conversation with the adapter's driver: one OID query or set per
// call on a freshly opened handle of the adapter's device, and the queue of
// refused sets that are sent again on 500 ms thread timers.
//
// All of it belongs to the UI thread: the retry timers are thread timers
// dispatched by the UI thread's message loop, and nothing locks the queue.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// "\\.\" plus the adapter's NetCfgInstanceId (or the chip family's device
// name on the old systems); written by adapter discovery only.
extern char DeviceIoPath[256];

// One refused set waiting for its next attempt.
struct _SET_INFORMATION_DATA {
  DWORD Oid = 0;             // in its set form
  PVOID Buffer = nullptr;    // the entry's own copy of the data; null when Length is 0
  DWORD Length = 0;
  DWORD BytesReturned = 0;   // of the last attempt; kept, never handed on
  LONG Retries = 0;          // attempts still allowed
  UINT_PTR TimerId = 0;      // the entry's own thread timer
};
// Pointers are 64-bit here, so the record is larger than the driver-era
// 24 bytes; only its field order is fixed.
static_assert(offsetof(_SET_INFORMATION_DATA, Oid) == 0);
static_assert(offsetof(_SET_INFORMATION_DATA, Buffer) == 8);
static_assert(offsetof(_SET_INFORMATION_DATA, Length) == 16);
static_assert(offsetof(_SET_INFORMATION_DATA, Retries) == 24);
static_assert(offsetof(_SET_INFORMATION_DATA, TimerId) == 32);

extern CArray<_SET_INFORMATION_DATA, _SET_INFORMATION_DATA&> g_SetInfoQueue;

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
