// The machine's one clock. Window timers, thread timers, GetTickCount,
// GetLocalTime, GetSystemTimeAsFileTime, time() and Sleep all read it.
//
// Virtual mode (tests): time stands still until the process table advances it
// to the next due timer, which it does only while every simulated UI thread is
// idle and no worker is busy. Wall mode (interactive runs): it follows the
// host's steady clock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sim/Machine.h"

namespace sim {

class Clock : public Component {
 public:
  explicit Clock(Machine&) {}
  // Reads [clock] virtual=1|0 (default 1) and start=<seconds since 1970 of
  // the machine's local time at boot> (default 2026-12-17 09:00:00).
  void Configure(const Description& d) override;

  // Milliseconds since the machine booted.
  uint64_t NowMs() const;
  // Local time of day at boot plus NowMs, in seconds since 1970 (local time;
  // the machine's time zone is UTC).
  uint64_t BootEpochSeconds() const { return bootEpoch_; }
  bool IsVirtual() const { return virtual_; }

  // Virtual mode only: moves time forward (never back).
  void AdvanceTo(uint64_t ms);

 private:
  bool virtual_ = true;
  uint64_t bootEpoch_ = 1797498000;  // 2026-12-17 09:00:00
  std::atomic<uint64_t> virtualNow_{0};
  uint64_t wallStartNs_ = 0;
};

}  // namespace sim
