// libFuzzer entry for the machine description: its text, an overlay merged
// into it, the values components read (numbers, flags, hex bytes), and, when
// the first byte asks, a machine built from it whose operating system, disk,
// registry and clock read their sections. The text form must round-trip:
// what a description writes parses to the same description.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/Clock.h"
#include "platform/sim/Description.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Os.h"
#include "platform/sim/Registry.h"
#include "tests/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto parts = kvfuzz::Split(data + 1, size - 1, '\0', 2);
  sim::Description d = sim::Description::Parse(parts[0]);
  d.Merge(parts[1]);
  for (const sim::Section& s : d.sections) {
    for (const auto& [key, value] : s.entries) {
      s.GetInt(key);
      s.GetBool(key);
      std::vector<uint8_t> bytes;
      sim::ParseHexBytes(value, &bytes);
    }
  }
  const std::string text = d.ToText();
  if (sim::Description::Parse(text).ToText() != text) {
    std::fprintf(stderr, "the description's text does not read back as itself\n");
    __builtin_trap();
  }
  if (data[0] & 1) {
    static const std::string folder = kvfuzz::RunFolder("description");
    {
      sim::Machine machine(d, folder);
      machine.Get<sim::Os>();
      machine.Get<sim::Disk>();
      machine.Get<sim::Registry>();
      machine.Get<sim::Clock>();
    }
    // The next input's machine starts from an empty folder.
    std::error_code ec;
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) left.push_back(entry.path());
    for (const auto& path : left) std::filesystem::remove_all(path, ec);
  }
  return 0;
}
