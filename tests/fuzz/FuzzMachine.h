// One simulated machine for a whole fuzz run, in a host folder of its own
// (removed at exit), with the fuzzing thread acting as a Corvina process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/Description.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Process.h"

namespace kvfuzz {

inline sim::Machine& TheMachine(const char* name, const std::string& description = "") {
  static std::string folder;
  static sim::Machine* machine = [&] {
    folder = (std::filesystem::temp_directory_path() /
              ("kv-fuzz-" + std::string(name) + "-" + std::to_string(::getpid())))
                 .string();
    std::filesystem::remove_all(folder);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return new sim::Machine(sim::Description::Parse(description), folder);
  }();
  static sim::Process* process = [] {
    auto* p = new sim::Process();
    p->id = 1000;
    p->name = "Corvina";
    p->exePath = "C:\\Program Files\\Korvel\\Corvina.exe";
    p->currentDirectory = "C:\\Program Files\\Korvel";
    p->administrator = true;
    return p;
  }();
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
