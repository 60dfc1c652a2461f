/*
 * Records event reports in the simulated machine's log. A source handle is a heap record that
 * holds only the source name. A report copies that name, the strings and the raw bytes into a
 * record of its own and appends it under the log's lock, so the caller's buffers can go once the
 * call returns. DeregisterEventSource frees the handle's record, so the handle must not be used
 * after that.
 */
#include "platform/win32/eventlog.h"

#include <cstring>
#include <string>

#include "platform/sim/EventLog.h"
#include "platform/win32/errors.h"

namespace sim {

void EventLog::Add(EventRecord record) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back(std::move(record));
}

// Returns a copy made under the lock, so the caller can walk it while other threads add records.
std::vector<EventRecord> EventLog::Records() {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

}  // namespace sim

namespace {
struct EventSource {
  std::string name;
};
}  // namespace

HANDLE RegisterEventSourceA(LPCSTR serverName, LPCSTR sourceName) {
  if (serverName && *serverName) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  if (!sourceName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return new EventSource{sourceName};
}

BOOL ReportEventA(HANDLE eventLog, WORD type, WORD category, DWORD eventId, void*, WORD numStrings, DWORD dataSize,
                  LPCSTR* strings, LPVOID rawData) {
  auto* source = static_cast<EventSource*>(eventLog);
  // A null array passes only when its count is 0: numStrings 2 with null strings is refused.
  if (!source || (numStrings && !strings) || (dataSize && !rawData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  sim::EventRecord record;
  record.source = source->name;
  record.type = type;
  record.category = category;
  record.id = eventId;
  // A null entry becomes an empty string, so the strings after it keep their positions.
  for (WORD i = 0; i < numStrings; ++i) record.strings.push_back(strings[i] ? strings[i] : "");
  const auto* bytes = static_cast<const uint8_t*>(rawData);
  if (dataSize) record.data.assign(bytes, bytes + dataSize);
  sim::TheMachine().Get<sim::EventLog>().Add(std::move(record));
  return TRUE;
}

BOOL DeregisterEventSource(HANDLE eventLog) {
  if (!eventLog) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<EventSource*>(eventLog);
  return TRUE;
}
