// The COM runtime's machine-wide state: which processes have set their
// security (once per process), and what CoCreateInstance can create. The
// per-thread apartment count lives with the calling thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "platform/sim/Machine.h"

namespace sim {

class ComRuntime : public Component {
 public:
  explicit ComRuntime(Machine&) {}
  // False when the process had set its security already.
  bool SetSecurity(uint32_t processId);
  bool SecuritySet(uint32_t processId);

 private:
  std::mutex mutex_;
  std::set<uint32_t> secured_;
};

// The calling thread's COM apartment, for outside components that need one:
// 0 COM not initialised, 1 multithreaded, 2 apartment-threaded.
int ThreadApartment();

}  // namespace sim
