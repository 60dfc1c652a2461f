/*
 * Sends single OID requests over a handle opened and closed for each one, and retries refused sets
 * from a timer. Set makes the first attempt itself; on refusal it queues a private copy with its
 * own timer, and Tick finds the entry by timer id, sends it again and removes it on success or
 * when its attempts are used up. Each queue entry owns its buffer, so whoever removes an entry
 * frees the copy first.
 */
#include "station/device/OidRequester.h"

#include <cstring>

namespace corvina {

namespace {

constexpr UINT kRetryIntervalMs = 500;
constexpr int kOsKindXp64 = 10;

// Queries and sets share this one control code; only the bits in the OID tell the driver which is
// meant.
BOOL SendRequest(HANDLE device, DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) {
  DWORD wireOid = oid;  // little-endian u32, as the driver reads it
  return DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &wireOid, sizeof wireOid, buffer, length,
                         bytesReturned, nullptr);
}

// Nulls only the record passed in. Tick and Flush pass a local copy whose Buffer the queued record
// still shares, so RemoveAt has to follow or the destructor would free it twice.
void FreeEntryCopy(_SET_INFORMATION_DATA& entry) {
  if (entry.Length != 0) delete[] static_cast<BYTE*>(entry.Buffer);
  entry.Buffer = nullptr;
}

}  // namespace

SetInfoQueue::~SetInfoQueue() {
  for (INT_PTR i = 0; i < GetSize(); ++i) FreeEntryCopy(ElementAt(i));
}

HANDLE COidRequester::Open() const {
  return CreateFileA(m_pDevicePath, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
}

BOOL COidRequester::DeviceOpens() const {
  HANDLE device = Open();
  if (device == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(device);
  return TRUE;
}

BOOL COidRequester::Query(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) const {
  HANDLE device = Open();
  if (device == INVALID_HANDLE_VALUE) return FALSE;
  DWORD returned = 0;
  BOOL ok = SendRequest(device, oid, buffer, length, &returned);
  if (bytesReturned) *bytesReturned = returned;
  CloseHandle(device);
  return ok ? TRUE : FALSE;
}

BOOL COidRequester::Set(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts,
                        int osKind) const {
  HANDLE device = Open();
  if (device == INVALID_HANDLE_VALUE) return FALSE;
  const DWORD setOid = oid | m_SetMark;
  // The attempt below counts as the first: with attempts 3, Retries starts at 2 and the ticks at
  // about 500 and 1000 ms are the last two.
  const LONG attemptsLeft = attempts - 1;
  DWORD returned = 0;
  BOOL ok;
  if (osKind == kOsKindXp64) {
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
  entry.TimerId = SetTimer(nullptr, 0, kRetryIntervalMs, m_pfnTimer);
  m_Queue.Add(entry);
  return FALSE;
}

void COidRequester::Tick(UINT_PTR timerId) const {
  if (m_Queue.IsEmpty()) {
    KillTimer(nullptr, timerId);
    return;
  }
  INT_PTR index = 0;
  while (index < m_Queue.GetSize() && m_Queue[index].TimerId != timerId) ++index;
  // Flush leaves timers running, so a tick without an entry is normal; it kills its own timer.
  if (index == m_Queue.GetSize()) {
    KillTimer(nullptr, timerId);
    return;
  }
  _SET_INFORMATION_DATA entry = m_Queue[index];
  if (entry.Retries <= 0) {
    FreeEntryCopy(entry);
    m_Queue.RemoveAt(index);
    KillTimer(nullptr, timerId);
    return;
  }

  HANDLE device = Open();
  if (device == INVALID_HANDLE_VALUE) {
    // The card is gone: none of the pending sets can reach it any more.
    while (!m_Queue.IsEmpty()) {
      _SET_INFORMATION_DATA front = m_Queue[0];
      FreeEntryCopy(front);
      KillTimer(nullptr, front.TimerId);
      m_Queue.RemoveAt(0);
    }
    return;
  }

  entry.BytesReturned = 0;
  BOOL ok = SendRequest(device, entry.Oid, entry.Buffer, entry.Length, &entry.BytesReturned);
  --entry.Retries;
  if (ok || entry.Retries <= 0) {
    FreeEntryCopy(entry);
    m_Queue.RemoveAt(index);
    KillTimer(nullptr, timerId);
  } else {
    // entry is a local copy, so the lowered count has to be stored back or the retries would never
    // run out.
    m_Queue[index] = entry;
  }
  CloseHandle(device);
}

void COidRequester::Flush() const {
  while (!m_Queue.IsEmpty()) {
    _SET_INFORMATION_DATA front = m_Queue[0];
    FreeEntryCopy(front);
    m_Queue.RemoveAt(0);
  }
}

}  // namespace corvina
