#include "wapi/Library.h"

#include <cstring>

#include "wapi/LogFile.h"

namespace pellam {

Library& Lib() {
  static Library library;
  return library;
}

void Indicate(uint32_t kind, uint32_t code, const char* text) {
  WAPIDebugReport(kind, code, text);
  IndicateProc proc = Lib().indicate.load();
  if (proc) proc(kind, code, text, uint32_t(std::strlen(text)));
}

void Notify(uint32_t code, const char* text) { Indicate(INDICATE_NOTIFY, code, text); }
void ReportError(uint32_t code, const char* text) { Indicate(INDICATE_ERROR, code, text); }

void SetWaiState(uint32_t state) {
  Library& lib = Lib();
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
