// A simulated machine with the station's adapter in force, the library
// initialised and the adapter chosen, and the reports of the callback; the
// test's thread is the station program's UI thread.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/WapiProtocolDriver.h"
#include "platform/testing/Host.h"
#include "tests/wapi/WaiTestPeer.h"
#include "wapi/Pellam.h"
#include "wapi/ProtocolDriver.h"

namespace wapitest {

inline constexpr char kAdapterInForce[] =
    "[registry]\nkey=HKLM\\SOFTWARE\\Korvel\\Pellam\nSupportedAdapterRows=dword:1\n";

struct Report {
  uint32_t kind;
  uint32_t code;
  std::string text;
  uint64_t timeMs;
};

// Collects what the library reports. The callback carries no context pointer, so one instance
// serves the whole process; its list outlives a test, and Boot has to clear it.
class Reports {
 public:
  static Reports& Get() {
    static Reports r;
    return r;
  }
  static void Callback(uint32_t kind, uint32_t code, const char* text, uint32_t length) {
    Reports& r = Get();
    std::lock_guard<std::mutex> lock(r.mutex_);
    // The text is built from pointer and length, so it does not depend on a terminating zero.
    r.list_.push_back({kind, code, std::string(text, length), GetTickCount64()});
  }
  // Returns a copy, so readers walk the list without the lock while new reports arrive. Codes,
  // Count and Has go through here and must not hold the mutex themselves, as it is not recursive.
  std::vector<Report> All() {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_;
  }
  std::vector<uint32_t> Codes() {
    std::vector<uint32_t> out;
    for (auto& r : All()) out.push_back(r.code);
    return out;
  }
  int Count(uint32_t code) {
    int n = 0;
    for (auto& r : All()) n += r.code == code;
    return n;
  }
  bool Has(uint32_t code) {
    for (auto& r : All())
      if (r.code == code) return true;
    return false;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<Report> list_;
};

inline const Bytes kStationMac = Hex("000C43123456");

// A WIE with one AKM suite and SMS4 for unicast and multicast.
inline pellam::_WAPIPROTOCOL_WIE TestWie(uint32_t akm) {
  pellam::_WAPIPROTOCOL_WIE w{};
  w.elementId = 0x44;
  // Version 2, AKM count and suite 6, unicast count and suite 6, multicast suite 4 and a closing
  // two-byte field: 20 bytes.
  w.length = 20;
  w.version = 1;
  w.akmCount = 1;
  w.akm[0] = akm;
  w.unicastCount = 1;
  w.unicast[0] = pellam::kSuiteSms4;
  w.multicast = pellam::kSuiteSms4;
  return w;
}

class WaiStation : public ::testing::Test {
 protected:
  void SetUp() override { Boot(kAdapterInForce); }
  // The host must exist before the first library call. Reports are cleared ahead of the
  // initialisation, so whatever arrives from then on belongs to this test. The adapter is
  // enumerated before it is selected by index.
  void Boot(const std::string& machine) {
    host_ = std::make_unique<kvtest::Host>(machine);
    host_->AttachAs("Corvina");
    driver_ = &host_->machine().Get<sim::WapiProtocolDriver>();
    Reports::Get().Clear();
    ASSERT_EQ(IsWAPIAdapterExist(), 0u);
    ASSERT_EQ(WAPIAPIInitialize(), 0u);
    ASSERT_EQ(WAPIAPISetIndicateProcCallBack(Reports::Callback), 0u);
    pellam::_WAPIPROTOCOL_QUERY_ADAPTERINFO records[16] = {};
    pellam::_WAPIPROTOCOL_QUERY_ADAPTERINFO* pointers[16];
    for (int i = 0; i < 16; ++i) pointers[i] = &records[i];
    uint32_t count = 0, type = 0;
    ASSERT_EQ(WAPIAPIEnumValidWLANAdapterInfo(&count, pointers), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(WAPIAPIGetUserSelectAdapterIndex(0, &type), 0u);
    EXPECT_EQ(type, 1u);
  }
  void TearDown() override {
    // The peer goes first, since its destructor still calls the driver, which belongs to the
    // host's machine. The library is shut down while that machine exists.
    peer_.reset();
    if (host_) {
      EXPECT_EQ(WAPIAPIUnInitialize(), 0u);
    }
    host_.reset();
  }

  // The keys the driver was given, in order.
  std::vector<pellam::_WAPIPROTOCOL_KEY_INFO> Keys() {
    std::vector<pellam::_WAPIPROTOCOL_KEY_INFO> out;
    for (auto& d : driver_->SetsOf(pellam::OID_KX_WAPI_KEY_SET)) {
      pellam::_WAPIPROTOCOL_KEY_INFO k{};
      // A payload of the wrong size leaves a zeroed record in the list, so the number and order of
      // the sets stay visible.
      if (d.size() == sizeof(k)) std::memcpy(&k, d.data(), sizeof(k));
      out.push_back(k);
    }
    return out;
  }
  std::vector<uint32_t> PortStates() {
    std::vector<uint32_t> out;
    // The state is the first byte of the payload; 0xFF marks a payload shorter than four bytes.
    for (auto& d : driver_->SetsOf(pellam::OID_KX_WAPI_PORT_SET)) out.push_back(d.size() >= 4 ? d[0] : 0xFF);
    return out;
  }

  std::unique_ptr<kvtest::Host> host_;
  sim::WapiProtocolDriver* driver_ = nullptr;
  std::unique_ptr<WaiTestPeer> peer_;
};

inline std::string KeyHex(const uint8_t* p) { return ToHex(p, 16); }

}  // namespace wapitest
