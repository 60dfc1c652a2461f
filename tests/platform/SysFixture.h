// A machine of its own for the registry, disk, INI, module, service and OS
// tests: built from a description in a fresh host folder that goes with it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"
#include "platform/testing/TempFolder.h"

namespace systest {

// An empty folder no other test or run shares.
inline std::string FreshFolder() { return kvtest::MakeTempFolder("kv-sys"); }

class Machine {
 public:
  explicit Machine(const std::string& description = "", std::string folder = FreshFolder(), bool keep = false)
      : folder_(std::move(folder)), keep_(keep) {
    machine_ = std::make_unique<sim::Machine>(sim::Description::Parse(description), folder_);
  }
  ~Machine() {
    sim::SetCurrentProcess(nullptr);
    machine_.reset();
    if (!keep_) std::filesystem::remove_all(folder_);
  }
  sim::Machine& operator*() { return *machine_; }
  sim::Machine* operator->() { return machine_.get(); }
  const std::string& folder() const { return folder_; }
  // Destroys the machine now, keeping its folder (a reboot follows).
  void ShutDown() { machine_.reset(); }

 private:
  std::string folder_;
  bool keep_;
  std::unique_ptr<sim::Machine> machine_;
};

// Makes the test's thread run as a process of the given account.
class RunAs {
 public:
  RunAs(const std::string& user, bool admin, const std::string& exe = "C:\\Program Files\\Korvel\\Corvina.exe") {
    process_.user = user;
    process_.administrator = admin;
    process_.exePath = exe;
    process_.name = "Corvina";
    process_.currentDirectory = "C:\\Program Files\\Korvel";
    previous_ = sim::CurrentProcess();
    sim::SetCurrentProcess(&process_);
  }
  ~RunAs() { sim::SetCurrentProcess(previous_); }
  sim::Process& process() { return process_; }

 private:
  sim::Process process_;
  sim::Process* previous_ = nullptr;
};

}  // namespace systest
