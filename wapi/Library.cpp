/*
 * Passes reports to the registered callback, or keeps them in a list while the calling thread has
 * a hold, and sets two state fields under one critical section. Indicate logs first, then looks
 * for the thread's current list. ReportHold puts its own list in that per-thread slot and later
 * restores the former one, so nested holds must end in reverse order.
 */
#include "wapi/Library.h"

#include <cstring>

#include "wapi/LogFile.h"
#include "wapi/PerThread.h"

namespace pellam {

Library& Lib() {
  static Library library;
  return library;
}

namespace {

PerThread<std::vector<HeldReport>>& HeldReports() {
  static PerThread<std::vector<HeldReport>> slot;
  return slot;
}

void Callback(uint32_t kind, uint32_t code, const char* text) {
  // Loaded once, so the test and the call use the same pointer even if another thread registers a
  // new callback in between.
  IndicateProc proc = Lib().indicate.load();
  if (proc) proc(kind, code, text, uint32_t(std::strlen(text)));
}

}  // namespace

void Indicate(uint32_t kind, uint32_t code, const char* text) {
  WAPIDebugReport(kind, code, text);
  if (std::vector<HeldReport>* held = HeldReports().Get()) {
    held->push_back({kind, code, text});
    return;
  }
  Callback(kind, code, text);
}

ReportHold::ReportHold() : outer_(HeldReports().Get()) { HeldReports().Set(&held_); }

ReportHold::~ReportHold() { Release(); }

std::vector<HeldReport> ReportHold::Release() {
  // A second call, such as the destructor's after an explicit Release, returns an empty list and
  // leaves the thread's slot alone.
  if (!active_) return {};
  active_ = false;
  HeldReports().Set(outer_);
  return std::move(held_);
}

void IndicateHeld(const std::vector<HeldReport>& reports) {
  for (const HeldReport& r : reports) Callback(r.kind, r.code, r.text.c_str());
}

void Notify(uint32_t code, const char* text) { Indicate(INDICATE_NOTIFY, code, text); }
void ReportError(uint32_t code, const char* text) { Indicate(INDICATE_ERROR, code, text); }

void SetWaiState(uint32_t state) {
  Library& lib = Lib();
  // The critical section exists only from adapter selection until WAPIAPIUnInitialize; outside
  // that span the state is stored without it.
  if (!lib.WAIStateLockReady) {
    lib.WAIState = state;
    return;
  }
  EnterCriticalSection(&lib.WAIStateLock);
  lib.WAIState = state;
  LeaveCriticalSection(&lib.WAIStateLock);
}

void SetAdhocInitiatorState(uint32_t state) {
  Library& lib = Lib();
  EnterCriticalSection(&lib.WAIStateLock);
  lib.AdhocInitiatorState = state;
  LeaveCriticalSection(&lib.WAIStateLock);
}

}  // namespace pellam
