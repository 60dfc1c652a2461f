/*
 * Each request goes through a requester built for that one call, so what must outlast the call,
 * the device path and the queue of refused sets, lives in the process's globals.
 */
#include "station/device/DriverRequests.h"

#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

namespace corvina {

namespace {

// Made at each call: the device path and the retry queue are the calling
// process's.
COidRequester Requester() { return COidRequester(DeviceIoPath, OID_SET_MARK, g_SetInfoQueue, PendingSetTimerProc); }

}  // namespace

BOOL QueryOid(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) {
  return Requester().Query(oid, buffer, length, bytesReturned);
}

BOOL SetOidWithRetry(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts) {
  return Requester().Set(oid, buffer, length, bytesReturned, attempts, g_OsKind);
}

void CALLBACK PendingSetTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) { Requester().Tick(timerId); }

void FlushPendingSets() { Requester().Flush(); }

int IsAdapterPresent() { return Requester().DeviceOpens() ? 1 : 0; }

int IsStationMode() {
  DWORD mode = 1;
  DWORD returned = 0;
  // A failed query ends the test before `mode` is looked at, so an absent or refusing driver
  // counts as station mode.
  if (QueryOid(OID_KX_OP_MODE, &mode, sizeof mode, &returned) && mode != 0) return 0;
  return 1;
}

}  // namespace corvina
