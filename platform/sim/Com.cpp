/*
 * Keeps a mutex-guarded set of process ids; the insert itself reports whether an id was new.
 */
#include "platform/sim/Com.h"

namespace sim {

bool ComRuntime::SetSecurity(uint32_t processId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return secured_.insert(processId).second;
}

bool ComRuntime::SecuritySet(uint32_t processId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return secured_.count(processId) != 0;
}

}  // namespace sim
