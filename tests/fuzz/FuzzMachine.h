// One simulated machine for a whole fuzz run, in a host folder of its own
// (removed at exit), with the fuzzing thread acting as a Corvina process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/Description.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"
#include "platform/testing/TempFolder.h"

namespace kvfuzz {

// A new host folder for the run (no other run, not even another copy of the
// same target, shares it), removed at exit.
inline std::string RunFolder(const char* name) {
  static std::vector<std::string>* folders = [] {
    auto* list = new std::vector<std::string>;
    std::atexit([] {
      for (const std::string& f : *folders) {
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
      }
    });
    return list;
  }();
  folders->push_back(kvtest::MakeTempFolder("kv-fuzz-" + std::string(name)));
  return folders->back();
}

// A Corvina process of `user` (empty: the logged-on user), kept for the run.
inline sim::Process* NewCorvinaProcess(uint32_t id, const std::string& user, bool administrator) {
  auto* p = new sim::Process();
  p->id = id;
  p->name = "Corvina";
  p->user = user;
  p->exePath = "C:\\Program Files\\Korvel\\Corvina.exe";
  p->currentDirectory = "C:\\Program Files\\Korvel";
  p->administrator = administrator;
  return p;
}

inline sim::Machine& TheMachine(const char* name, const std::string& description = "") {
  static sim::Machine* machine = new sim::Machine(sim::Description::Parse(description), RunFolder(name));
  static sim::Process* process = NewCorvinaProcess(1000, "", true);
  sim::SetCurrentProcess(process);
  return *machine;
}

// Cuts an input into parts at a separator byte; the last part takes the rest.
inline std::vector<std::string> Split(const uint8_t* data, size_t size, char separator, size_t parts) {
  std::vector<std::string> out;
  if (size == 0) return std::vector<std::string>(parts);
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  while (out.size() + 1 < parts) {
    const char* at = static_cast<const char*>(std::memchr(p, separator, static_cast<size_t>(end - p)));
    if (!at) break;
    out.emplace_back(p, at);
    p = at + 1;
  }
  out.emplace_back(p, end);
  while (out.size() < parts) out.emplace_back();
  return out;
}

}  // namespace kvfuzz
