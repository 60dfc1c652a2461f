// The session attached to the machine's console. The interactive user's
// session is 1; a test or script switches the console to another session
// (another user logs on at the console) and back (WTSGetActiveConsoleSessionId).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sim/Machine.h"

namespace sim {

class ConsoleSession : public Component {
 public:
  explicit ConsoleSession(Machine&) {}
  uint32_t Active() const { return active_; }
  void SwitchTo(uint32_t session) { active_ = session; }

 private:
  std::atomic<uint32_t> active_{1};
};

}  // namespace sim
