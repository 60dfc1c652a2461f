// A small machine for the device layer's tests that need no message loop:
// the description's adapters, the test's thread attached to a simulated
// Corvina process, and the station's adapter globals reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sim/Adapter.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"

namespace devtest {

class DeviceMachine {
 public:
  explicit DeviceMachine(const std::string& description, bool administrator = true) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("kv-device-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(folder_);
    machine_ = std::make_unique<sim::Machine>(sim::Description::Parse(description), folder_.string());
    process_.id = 1000;
    process_.name = "Corvina";
    process_.exePath = "C:\\Program Files\\Korvel\\Corvina.exe";
    process_.currentDirectory = "C:\\Program Files\\Korvel";
    process_.user = "";
    process_.administrator = administrator;
    sim::SetCurrentProcess(&process_);
  }
  ~DeviceMachine() {
    sim::SetCurrentProcess(nullptr);
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  sim::Adapters& adapters() { return machine_->Get<sim::Adapters>(); }
  std::shared_ptr<sim::Adapter> adapter(size_t i = 0) { return adapters().All().at(i); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<sim::Machine> machine_;
  sim::Process process_;
};

}  // namespace devtest
