/*
 * Answers WLAN vendor requests with a scripted run of status reports. Configure reads the script
 * and registers Handle with the WLAN service; Handle checks each request, looks its SSID up in the
 * air and raises the reports through the same service. mutex_ guards the running flag and the
 * request count, which a test may read from another thread.
 */
#include "platform/sim/IhvExtension.h"

#include <sstream>
#include <string>

#include "platform/sim/Air.h"
#include "platform/sim/Description.h"
#include "platform/sim/Wlan.h"

namespace sim {

namespace {

constexpr uint32_t kConnected = 0x80000000;
constexpr uint32_t kCouldNotConnect = 0x80000001;
constexpr uint32_t kFinished = 0x80000004;
constexpr size_t kRequestSize = 264;
constexpr uint32_t kErrorInvalidParameter = 87;

// Assembles a little-endian value: bytes 01 00 00 00 give 1. The caller must have checked the
// size.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}

// The request's UTF-16 SSID (up to 128 characters, ended by a zero).
std::string SsidOf(const std::vector<uint8_t>& b) {
  std::string out;
  for (size_t at = 8; at + 1 < kRequestSize; at += 2) {
    const uint16_t c = static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
    if (c == 0) break;
    // Each UTF-16 unit outside ASCII becomes one '?'.
    out += static_cast<char>(c < 0x80 ? c : '?');
  }
  return out;
}

}  // namespace

void IhvExtension::Configure(const Description& d) {
  messages_ = {5};
  if (const Section* s = d.First("ihv_extension")) {
    if (s->Has("messages")) {
      messages_.clear();
      std::stringstream list(s->Get("messages"));
      // Base 0 accepts decimal and hex, so 12 and 0x0C are the same code; empty items are skipped,
      // and text that is no number makes stoul throw.
      for (std::string item; std::getline(list, item, ',');)
        if (!item.empty()) messages_.push_back(static_cast<uint32_t>(std::stoul(item, nullptr, 0)));
    }
    if (s->Has("finish")) finish_ = s->GetBool("finish");
  }
  machine_.Get<WlanService>().SetIhvHandler(
      [this](int, const std::vector<uint8_t>& in, std::vector<uint8_t>&) -> DWORD { return Handle(in); });
}

uint32_t IhvExtension::Handle(const std::vector<uint8_t>& in) {
  if (in.size() < kRequestSize || in[0] != 0x00 || in[1] != 0x40 || in[2] != 0x96) return kErrorInvalidParameter;
  WlanService& wlan = machine_.Get<WlanService>();
  const auto interfaces = wlan.Interfaces();
  if (interfaces.empty()) return kErrorInvalidParameter;
  const GUID guid = interfaces.front().InterfaceGuid;
  const uint32_t command = U32At(in, 4);
  if (command == 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++statusRequests_;
    running_ = false;
    return 0;
  }
  if (command != 0) return kErrorInvalidParameter;
  const std::string ssid = SsidOf(in);
  bool heard = false;
  for (const AirNetwork& n : machine_.Get<Air>().Networks())
    if (n.ssid == ssid) heard = true;
  // Collected under the lock but raised after it is released, so a receiver that calls back into
  // this object does not deadlock.
  std::vector<uint32_t> reports;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!heard) {
      reports = {kCouldNotConnect};
    } else {
      reports.push_back(kConnected);
      reports.insert(reports.end(), messages_.begin(), messages_.end());
      if (finish_) reports.push_back(kFinished);
      // Without the finish report the test stays under way until a command 1 request.
      running_ = !finish_;
    }
  }
  for (uint32_t code : reports) wlan.RaiseIhvStatus(guid, code);
  return 0;
}

bool IhvExtension::TestRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

int IhvExtension::StatusRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return statusRequests_;
}

}  // namespace sim
