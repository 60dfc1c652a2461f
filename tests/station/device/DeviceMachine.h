// A small machine for the device layer's tests that need no message loop:
// the description's adapters and the test's thread attached to a simulated
// Corvina process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"
#include "platform/sim/Registry.h"
#include "platform/testing/TempFolder.h"

namespace devtest {

// One PCI adapter whose class key is the first of the network class.
inline constexpr char kOneAdapter[] =
    "[adapter]\nhardware_id=PCI\\VEN_1A2B&DEV_0601\ninstance={AAAAAAAA-0000-0000-0000-000000000001}\n";
inline constexpr char kOneAdapterClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";

// An access list of `stations` addresses as the soft-AP stores it in the
// class key: a multi-string of "00:11:22:33:44:nn" entries (18 bytes each)
// and the final zero; 20 stations give 361 bytes.
inline std::vector<uint8_t> AccessList(int stations) {
  std::vector<uint8_t> list;
  for (int i = 0; i < stations; ++i) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:11:22:33:44:%02X", i);
    list.insert(list.end(), mac, mac + 18);
  }
  list.push_back(0);
  return list;
}

// A registry value's bytes as text, "<missing>" when there is none.
inline std::string RegistryText(const std::string& path, const char* name) {
  auto v = sim::TheMachine().Get<sim::Registry>().GetValue(path, name);
  return v ? std::string(v->data.begin(), v->data.end()) : "<missing>";
}

// The test's thread as one simulated Corvina process while this lives. A
// fixture that sets globals before its test builds a machine holds one, so
// that the machine's code reads the globals the fixture set.
class TestProcess {
 public:
  TestProcess() {
    process_.id = 1000;
    process_.name = "Corvina";
    process_.exePath = "C:\\Program Files\\Korvel\\Corvina.exe";
    process_.currentDirectory = "C:\\Program Files\\Korvel";
    process_.user = "";
    sim::SetCurrentProcess(&process_);
  }
  ~TestProcess() { sim::SetCurrentProcess(nullptr); }
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;

 private:
  sim::Process process_;
};

class DeviceMachine {
 public:
  explicit DeviceMachine(const std::string& description, bool administrator = true) {
    folder_ = kvtest::MakeTempFolder("kv-device");
    machine_ = std::make_unique<sim::Machine>(sim::Description::Parse(description), folder_.string());
    // The fixture's process when it holds one, else a process of its own.
    if (!sim::CurrentProcess()) own_ = std::make_unique<TestProcess>();
    sim::CurrentProcess()->administrator = administrator;
  }
  ~DeviceMachine() {
    if (sim::Process* p = sim::CurrentProcess()) p->administrator = true;
    own_.reset();
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  sim::Adapters& adapters() { return machine_->Get<sim::Adapters>(); }
  std::shared_ptr<sim::Adapter> adapter(size_t i = 0) { return adapters().All().at(i); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<sim::Machine> machine_;
  std::unique_ptr<TestProcess> own_;
};

}  // namespace devtest
