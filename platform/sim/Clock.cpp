/*
 * Reports time in milliseconds, either from a stored counter that AdvanceTo moves or from the
 * steady clock counted from Configure.
 */
#include "platform/sim/Clock.h"

#include <chrono>

namespace sim {

namespace {
uint64_t SteadyNs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}
}  // namespace

void Clock::Configure(const Description& d) {
  if (const Section* s = d.First("clock")) {
    virtual_ = s->GetBool("virtual", true);
    bootEpoch_ = static_cast<uint64_t>(s->GetInt("start", static_cast<long long>(bootEpoch_)));
  }
  wallStartNs_ = SteadyNs();
}

uint64_t Clock::NowMs() const {
  if (virtual_) return virtualNow_.load();
  return (SteadyNs() - wallStartNs_) / 1000000;
}

void Clock::AdvanceTo(uint64_t ms) {
  uint64_t cur = virtualNow_.load();
  // A failed exchange reloads cur, so the loop ends once the counter has reached ms, and an
  // earlier target never moves it back.
  while (ms > cur && !virtualNow_.compare_exchange_weak(cur, ms)) {
  }
}

}  // namespace sim
