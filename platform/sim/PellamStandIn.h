// A stand-in for the WAPI protocol library Pellam.dll with its fifteen
// exports, for tests of the station's binding while the real library is not
// installed on the machine. Not registered on its own: a test installs it
// with Install() (beside the programs unless another path is given).
//
// Each export logs its call and answers the result set for it (0 unless
// SetResult says otherwise). The adapter enumeration writes AdapterCount()
// records (up to 16, as the library may) into the caller's array, named
// "\DEVICE\{...n}"; the certificate load exports fill their records with a
// fixed small certificate (their paths are kept); the access point record
// handed to the library is kept; the callback is kept and can be fired.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class PellamStandIn : public Component {
 public:
  explicit PellamStandIn(Machine& m) : machine_(m) {}

  void Install(const std::string& winPath = "C:\\Program Files\\Korvel\\Pellam.dll");
  void SetResult(const std::string& exportName, uint32_t result);
  void SetAdapterCount(uint32_t n);
  uint32_t AdapterCount();
  std::vector<std::string> Calls();
  // Calls the registered callback as the library's worker would; false when
  // none is registered.
  bool Indicate(uint32_t kind, uint32_t code, const std::string& text);

  // The paths the certificate load exports were given, in order, and the
  // bytes of the last access point record handed to the library.
  std::vector<std::string> LoadedPaths();
  std::vector<uint8_t> LastAccessPointConfig();

  // ---- For the exports.
  uint32_t Record(const std::string& exportName);
  void KeepPath(const char* path);
  void KeepConfig(const uint8_t* config, size_t size);
  typedef void (*Callback)(uint32_t, uint32_t, const char*, uint32_t);
  void SetCallback(Callback cb);

 private:
  Machine& machine_;
  std::mutex mutex_;
  std::map<std::string, uint32_t> results_;
  std::vector<std::string> calls_;
  std::vector<std::string> paths_;
  std::vector<uint8_t> config_;
  uint32_t adapters_ = 1;
  Callback callback_ = nullptr;
};

}  // namespace sim
