// The driver conversation both utilities share: one OID request per call on
// a freshly opened handle of the adapter's device, and the queue of refused
// sets that are sent again on 500 ms thread timers. The two utilities differ
// only in their device path, the bits that turn a query OID into a set, and
// which queue and timer procedure they own.
//
// Everything here belongs to the UI thread of its program: the retry timers
// are thread timers dispatched by that thread's message loop, and nothing
// locks a queue.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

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

// The pending sets of one process. The queue lives in the process's globals,
// so it goes when the process ends; the copies it still holds go with it
// (a program that ends mid-retry must not leak them).
class SetInfoQueue : public CArray<_SET_INFORMATION_DATA, _SET_INFORMATION_DATA&> {
 public:
  SetInfoQueue() = default;
  SetInfoQueue(const SetInfoQueue&) = delete;
  SetInfoQueue& operator=(const SetInfoQueue&) = delete;
  ~SetInfoQueue();
};

// The requests of one utility: it names its device path buffer, its set
// bits, its queue and the thread-timer procedure that calls Tick.
class COidRequester {
 public:
  COidRequester(const char* devicePath, DWORD setMark, SetInfoQueue& queue, TIMERPROC timerProc)
      : m_pDevicePath(devicePath), m_SetMark(setMark), m_Queue(queue), m_pfnTimer(timerProc) {}

  // Reads one OID into `buffer`; TRUE when the driver answered. When the
  // device does not open, `bytesReturned` is left as it was.
  BOOL Query(DWORD oid, PVOID buffer, DWORD length, DWORD* bytesReturned) const;
  // Writes one OID with the set bits ORed in. TRUE only when the first
  // attempt succeeded; when it is refused and `attempts` allows more, a copy
  // of the data is queued and sent again every 500 ms until the driver takes
  // it or the attempts run out (the result is still FALSE). Nothing is
  // queued when the device does not open.
  BOOL Set(DWORD oid, const void* buffer, DWORD length, DWORD* bytesReturned, LONG attempts, int osKind) const;
  // One tick of a retry timer.
  void Tick(UINT_PTR timerId) const;
  // Drops every pending set without sending it; their timers stay armed and
  // kill themselves at their next tick.
  void Flush() const;
  // TRUE when the device path opens; sends nothing.
  BOOL DeviceOpens() const;

 private:
  HANDLE Open() const;
  const char* m_pDevicePath;
  DWORD m_SetMark;
  SetInfoQueue& m_Queue;
  TIMERPROC m_pfnTimer;
};

}  // namespace corvina
