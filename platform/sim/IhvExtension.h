// The adapter maker's Native WiFi IHV extension as far as the station
// utility's CCX diagnostics reach it: the diagnostic channel. It exists
// once a test (or a run script) asks the machine for it; the WLAN service
// then hands it every WlanIhvControl request.
//
//   [ihv_extension]
//   messages=5,12          ; DiagServ codes a test reports before it ends
//   finish=1               ; 0: a test never reports that it finished
//
// A request {00 40 96, 1, command 0, SSID} opens the diagnostic channel to
// the network of that SSID: when the air has it the extension reports
// "connected" (IHV status 0x80000000), then each configured message code,
// then "test finished" (0x80000004); a network that is not in the air gives
// "could not connect" (0x80000001). A request with command 1 asks for the
// test's status and ends a test under way. Requests are answered in the
// order they come; the reports reach the utility as IHV notifications.
#pragma once

#include <mutex>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class IhvExtension : public Component {
 public:
  explicit IhvExtension(Machine& machine) : machine_(machine) {}
  void Configure(const Description& d) override;

  // Test API: whether a test is under way, and how many status requests
  // (command 1) arrived.
  bool TestRunning() const;
  int StatusRequests() const;

 private:
  uint32_t Handle(const std::vector<uint8_t>& in);

  Machine& machine_;
  mutable std::mutex mutex_;
  std::vector<uint32_t> messages_;
  bool finish_ = true;
  bool running_ = false;
  int statusRequests_ = 0;
};

}  // namespace sim
