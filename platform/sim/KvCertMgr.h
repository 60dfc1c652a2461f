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
#include "platform/win32/types.h"

namespace sim {

// The certificate information and checks (KvCertMgrInfo.cpp):
// KvCertMgr_GetUserCertInfo / KvCertMgr_GetASCertInfo (path, 220-byte
// record, FILETIME expiry) put the issuer's common name at byte 50 and the
// subject's at byte 100 of a DER or PEM X.509 file on the machine's disk and
// return 1 (0, record untouched, for a file that is no certificate);
// KvCertMgr_CheckSTACert / KvCertMgr_CheckASCert (path) return 1 for a
// certificate file, 0 otherwise.
int KvCertMgrGetUserCertInfo(const char* path, unsigned char* info, FILETIME* expiry);
int KvCertMgrGetASCertInfo(const char* path, unsigned char* info, FILETIME* expiry);
int KvCertMgrCheckSTACert(const char* path);
int KvCertMgrCheckASCert(const char* path);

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
