// libFuzzer entry for the registry service's request: the 1024-byte array an
// RPC call carries (opcode, argument count, length-prefixed arguments). The
// first input byte chooses whether the request is the rest of the input as
// it stands (any size) or that padded with zeros to the request's size.
// Whatever the service does, it may touch only the product's keys.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/sim/Registry.h"
#include "platform/sim/RegistryService.h"
#include "tests/fuzz/FuzzMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = kvfuzz::TheMachine("registry-request");
  if (size < 1) return 0;
  std::vector<uint8_t> request(data + 1, data + size);
  if (data[0] & 1) request.resize(1024, 0);
  auto& service = machine.Get<sim::RegistryService>();
  service.Execute(9, request.data(), request.size());
  service.Execute(data[0] >> 1, request.data(), request.size());
  // The Run key is never the product's: nothing may be written there.
  auto& registry = machine.Get<sim::Registry>();
  if (!registry.ValueNames("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run").empty()) {
    std::fprintf(stderr, "a request wrote outside the product's keys\n");
    __builtin_trap();
  }
  service.ClearLog();
  return 0;
}
