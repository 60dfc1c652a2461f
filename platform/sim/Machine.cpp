#include "platform/sim/Machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace sim {

namespace {
Machine* g_current = nullptr;
}

uint64_t Machine::NewSerial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

Machine::Machine(Description description, std::string folder)
    : description_(std::move(description)), folder_(std::move(folder)), serial_(NewSerial()) {
  std::filesystem::create_directories(folder_);
  g_current = this;
}

Machine::~Machine() {
  {
    // Every thread's remembered components are of the machine as it was.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    closing_ = true;
    serial_ = NewSerial();
  }
  // Components go in reverse order of creation: later ones may use earlier ones.
  while (!components_.empty()) components_.pop_back();
  if (g_current == this) g_current = nullptr;
}

Machine* Machine::Current() { return g_current; }

Machine& TheMachine() {
  if (!g_current) {
    std::fprintf(stderr, "platform: a Win32 call was made with no simulated machine built\n");
    std::abort();
  }
  return *g_current;
}

}  // namespace sim
