// A simulated machine of its own for a test, in a fresh host folder that
// goes with it, with helpers to put files on its disk and read them back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/Machine.h"
#include "platform/testing/TempFolder.h"
#include "tests/wapi/TestUtil.h"

namespace wapitest {

class TestMachine {
 public:
  explicit TestMachine(const std::string& description = "") {
    folder_ = kvtest::MakeTempFolder("wapi-test");
    machine_ = std::make_unique<sim::Machine>(sim::Description::Parse(description), folder_);
  }
  ~TestMachine() {
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  sim::Machine& machine() { return *machine_; }
  const std::string& folder() const { return folder_; }

  void Put(const std::string& winPath, const Bytes& bytes) {
    machine_->Get<sim::Disk>().WriteFile(winPath, std::string(bytes.begin(), bytes.end()));
  }
  void Put(const std::string& winPath, const std::string& text) { machine_->Get<sim::Disk>().WriteFile(winPath, text); }
  std::optional<std::string> Read(const std::string& winPath) { return machine_->Get<sim::Disk>().ReadFile(winPath); }

 private:
  std::string folder_;
  std::unique_ptr<sim::Machine> machine_;
};

}  // namespace wapitest
