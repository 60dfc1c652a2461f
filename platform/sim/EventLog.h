// The machine's Application event log: what programs report through the
// event-log calls, kept in memory for tests to read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

struct EventRecord {
  std::string source;
  uint16_t type = 0;
  uint16_t category = 0;
  uint32_t id = 0;
  std::vector<std::string> strings;
  std::vector<uint8_t> data;
};

class EventLog : public Component {
 public:
  explicit EventLog(Machine&) {}
  void Add(EventRecord record);
  std::vector<EventRecord> Records();

 private:
  std::mutex mutex_;
  std::vector<EventRecord> records_;
};

}  // namespace sim
