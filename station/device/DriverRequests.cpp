#include "station/device/DriverRequests.h"

#include <cstring>

#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"

namespace corvina {

char DeviceIoPath[256] = "";
CArray<_SET_INFORMATION_DATA, _SET_INFORMATION_DATA&> g_SetInfoQueue;

namespace {

constexpr UINT kRetryIntervalMs = 500;

HANDLE OpenAdapterDevice() {
  return CreateFileA(DeviceIoPath, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL SendRequest(HANDLE device, DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) {
  DWORD wireOid = oid;  // little-endian u32, as the driver reads it
  return DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &wireOid, sizeof wireOid, buffer, length,
                         bytesReturned, nullptr);
}

void FreeEntryCopy(_SET_INFORMATION_DATA& entry) {
  if (entry.Length != 0) delete[] static_cast<BYTE*>(entry.Buffer);
  entry.Buffer = nullptr;
}

}  // namespace

BOOL QueryOid(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) {
  HANDLE device = OpenAdapterDevice();
  if (device == INVALID_HANDLE_VALUE) return FALSE;
  DWORD returned = 0;
  BOOL ok = SendRequest(device, oid, buffer, length, &returned);
  if (bytesReturned) *bytesReturned = returned;
  CloseHandle(device);
  return ok ? TRUE : FALSE;
}

BOOL SetOidWithRetry(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts) {
  HANDLE device = OpenAdapterDevice();
  if (device == INVALID_HANDLE_VALUE) return FALSE;
  const DWORD setOid = oid | OID_SET_MARK;
  const LONG attemptsLeft = attempts - 1;
  DWORD returned = 0;
  BOOL ok;
  if (g_OsKind == OS_KIND_XP64) {
    // On XP x64 the driver is handed a private copy of the data, never the
    // caller's own buffer.
    BYTE* copy = length ? new BYTE[length] : nullptr;
    if (length) std::memcpy(copy, buffer, length);
    ok = SendRequest(device, setOid, copy, length, &returned);
    delete[] copy;
  } else {
    ok = SendRequest(device, setOid, const_cast<void*>(buffer), length, &returned);
  }
  if (bytesReturned) *bytesReturned = returned;
  CloseHandle(device);
  if (ok) return TRUE;
  if (attemptsLeft <= 0) return FALSE;

  _SET_INFORMATION_DATA entry;
  entry.Oid = setOid;
  if (length != 0) {
    BYTE* copy = new BYTE[length]();
    if (buffer) std::memcpy(copy, buffer, length);
    entry.Buffer = copy;
  }
  entry.Length = length;
  entry.BytesReturned = returned;
  entry.Retries = attemptsLeft;
  entry.TimerId = SetTimer(nullptr, 0, kRetryIntervalMs, PendingSetTimerProc);
  g_SetInfoQueue.Add(entry);
  return FALSE;
}

void CALLBACK PendingSetTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) {
  if (g_SetInfoQueue.IsEmpty()) {
    KillTimer(nullptr, timerId);
    return;
  }
  INT_PTR index = 0;
  while (index < g_SetInfoQueue.GetSize() && g_SetInfoQueue[index].TimerId != timerId) ++index;
  if (index == g_SetInfoQueue.GetSize()) {
    KillTimer(nullptr, timerId);
    return;
  }
  _SET_INFORMATION_DATA entry = g_SetInfoQueue[index];
  if (entry.Retries <= 0) {
    FreeEntryCopy(entry);
    g_SetInfoQueue.RemoveAt(index);
    KillTimer(nullptr, timerId);
    return;
  }

  HANDLE device = OpenAdapterDevice();
  if (device == INVALID_HANDLE_VALUE) {
    // The card is gone: none of the pending sets can reach it any more.
    while (!g_SetInfoQueue.IsEmpty()) {
      _SET_INFORMATION_DATA front = g_SetInfoQueue[0];
      FreeEntryCopy(front);
      KillTimer(nullptr, front.TimerId);
      g_SetInfoQueue.RemoveAt(0);
    }
    return;
  }

  entry.BytesReturned = 0;
  BOOL ok = SendRequest(device, entry.Oid, entry.Buffer, entry.Length, &entry.BytesReturned);
  --entry.Retries;
  if (ok || entry.Retries <= 0) {
    FreeEntryCopy(entry);
    g_SetInfoQueue.RemoveAt(index);
    KillTimer(nullptr, timerId);
  } else {
    g_SetInfoQueue[index] = entry;
  }
  CloseHandle(device);
}

void FlushPendingSets() {
  while (!g_SetInfoQueue.IsEmpty()) {
    _SET_INFORMATION_DATA front = g_SetInfoQueue[0];
    FreeEntryCopy(front);
    g_SetInfoQueue.RemoveAt(0);
  }
}

int IsAdapterPresent() {
  HANDLE device = OpenAdapterDevice();
  if (device == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(device);
  return 1;
}

int IsStationMode() {
  DWORD mode = 1;
  DWORD returned = 0;
  if (QueryOid(OID_KX_OP_MODE, &mode, sizeof mode, &returned) && mode != 0) return 0;
  return 1;
}

}  // namespace corvina
