// The outside WAPI certificate manager KvCertMgr.dll, installed beside the
// station utility:
//
//   [kvcertmgr]
//   folder=C:\Program Files\Korvel   ; where the DLL lies
//   installed=1                      ; 0: the DLL is not there
//   result=0                         ; what both installs return
//   value=A0A1A2                     ; key material both installs give (hex;
//   mac=0001                         ;   default: derived from the input)
//
// KvCertMgr_InstallPSK (key-type flag, key, &value, &value bytes, &mac,
// &mac bytes) and KvCertMgr_InstallCert (user certificate path, AS
// certificate path, the same four outputs) write at most 128 value bytes and
// 17 MAC bytes into the caller's buffers (the sizes the station utility
// gives) and report their counts, which a test may set beyond what was
// written to see the caller bound them. Every install is logged.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

class KvCertMgr : public Component {
 public:
  static constexpr int kValueBufferBytes = 128;
  static constexpr int kMacBufferBytes = 17;

  struct Install {
    bool psk = false;
    int keyTypeFlag = -1;  // InstallPSK
    std::string key;       // InstallPSK
    std::string userCertPath, asCertPath;  // InstallCert
  };

  explicit KvCertMgr(Machine& m) : machine_(m) {}
  void Configure(const Description& d) override;

  const std::string& path() const { return path_; }
  // Installs the DLL at path() (again), or takes it away.
  void SetInstalled(bool installed);
  void SetResult(int result);
  // What the installs give; nullopt: derived from their input.
  void SetOutputs(std::optional<std::vector<uint8_t>> value, std::optional<std::vector<uint8_t>> mac);
  // Counts reported instead of the bytes written (nullopt: the bytes written).
  void SetReportedCounts(std::optional<int> valueBytes, std::optional<int> macBytes);
  std::vector<Install> Installs();

 private:
  static int InstallPskExport(int keyTypeFlag, const char* key, uint8_t** value, int* valueBytes, uint8_t** mac,
                              int* macBytes);
  static int InstallCertExport(const char* userCertPath, const char* asCertPath, uint8_t** value, int* valueBytes,
                               uint8_t** mac, int* macBytes);
  int Answer(Install install, const std::string& seed, uint8_t** value, int* valueBytes, uint8_t** mac,
             int* macBytes);

  Machine& machine_;
  std::mutex mutex_;
  std::string path_;
  int result_ = 0;
  std::optional<std::vector<uint8_t>> value_, mac_;
  std::optional<int> reportedValue_, reportedMac_;
  std::vector<Install> installs_;
};

}  // namespace sim
