/*
 * Stands in for the certificate manager DLL by registering static functions as its exports. An
 * install export finds the current machine's component, packs its arguments into an Install and
 * hands that with a seed string to Answer, which logs it and fills the caller's buffers. Output
 * bytes are the configured ones when given, otherwise they are computed from the seed. The
 * setters, Installs and Answer share one mutex, so a test may change the outcome while another
 * thread is installing.
 */
#include "platform/sim/KvCertMgr.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sim/Modules.h"

namespace sim {

namespace {

KvCertMgr* Self() {
  Machine* m = Machine::Current();
  return m ? &m->Get<KvCertMgr>() : nullptr;
}

// A missing key and text that does not parse both give nullopt, which makes Answer fall back to
// derived bytes.
std::optional<std::vector<uint8_t>> Hex(const Section& s, const char* key) {
  std::vector<uint8_t> out;
  if (!s.Has(key) || !ParseHexBytes(s.Get(key), &out)) return std::nullopt;
  return out;
}

// Key material that changes with the input, so that a test sees which
// input it came from.
std::vector<uint8_t> Derived(const std::string& seed, size_t size, uint8_t salt) {
  std::vector<uint8_t> out(size);
  // The seed repeats when shorter than the output, and the growing salt keeps the repeats from
  // looking alike: seed "A" (0x41) with salt 0xA5 starts 0x41 ^ 0xA5 = 0xE4, then 0x41 ^ 0xAC =
  // 0xED.
  for (size_t i = 0; i < size; ++i)
    out[i] = static_cast<uint8_t>((seed.empty() ? 0 : seed[i % seed.size()]) ^ (salt + 7 * i));
  return out;
}

}  // namespace

void KvCertMgr::Configure(const Description& d) {
  std::string folder = "C:\\Program Files\\Korvel";
  bool installed = true;
  if (const Section* s = d.First("kvcertmgr")) {
    if (s->Has("folder")) folder = s->Get("folder");
    installed = s->GetBool("installed", true);
    result_ = static_cast<int>(s->GetInt("result", 0));
    value_ = Hex(*s, "value");
    mac_ = Hex(*s, "mac");
  }
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // Must be set before SetInstalled, which registers or removes the DLL under this path.
  path_ = folder + "\\KvCertMgr.dll";
  SetInstalled(installed);
}

void KvCertMgr::SetInstalled(bool installed) {
  Modules& modules = machine_.Get<Modules>();
  if (!installed) {
    modules.RemoveStandIn(path_);
    return;
  }
  modules.RegisterStandIn(path_, {{"KvCertMgr_InstallPSK", &KvCertMgr::InstallPskExport},
                                  {"KvCertMgr_InstallCert", &KvCertMgr::InstallCertExport},
                                  {"KvCertMgr_GetUserCertInfo", &KvCertMgrGetUserCertInfo},
                                  {"KvCertMgr_GetASCertInfo", &KvCertMgrGetASCertInfo},
                                  {"KvCertMgr_CheckSTACert", &KvCertMgrCheckSTACert},
                                  {"KvCertMgr_CheckASCert", &KvCertMgrCheckASCert}});
}

void KvCertMgr::SetResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = result;
}

void KvCertMgr::SetOutputs(std::optional<std::vector<uint8_t>> value, std::optional<std::vector<uint8_t>> mac) {
  std::lock_guard<std::mutex> lock(mutex_);
  value_ = std::move(value);
  mac_ = std::move(mac);
}

void KvCertMgr::SetReportedCounts(std::optional<int> valueBytes, std::optional<int> macBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  reportedValue_ = valueBytes;
  reportedMac_ = macBytes;
}

std::vector<KvCertMgr::Install> KvCertMgr::Installs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return installs_;
}

int KvCertMgr::Answer(Install install, const std::string& seed, uint8_t** value, int* valueBytes, uint8_t** mac,
                      int* macBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  installs_.push_back(std::move(install));
  const std::vector<uint8_t> v = value_ ? *value_ : Derived(seed, 32, 0xA5);
  const std::vector<uint8_t> m = mac_ ? *mac_ : Derived(seed, 16, 0x3C);
  // The cut protects the caller's fixed buffers: 200 configured value bytes are written as 128.
  // The count reported below can still differ when a test has set one.
  const size_t vn = std::min<size_t>(v.size(), kValueBufferBytes);
  const size_t mn = std::min<size_t>(m.size(), kMacBufferBytes);
  if (value && *value && vn) std::memcpy(*value, v.data(), vn);
  if (mac && *mac && mn) std::memcpy(*mac, m.data(), mn);
  if (valueBytes) *valueBytes = reportedValue_ ? *reportedValue_ : static_cast<int>(vn);
  if (macBytes) *macBytes = reportedMac_ ? *reportedMac_ : static_cast<int>(mn);
  return result_;
}

int KvCertMgr::InstallPskExport(int keyTypeFlag, const char* key, uint8_t** value, int* valueBytes, uint8_t** mac,
                                int* macBytes) {
  KvCertMgr* self = Self();
  if (!self) return -1;
  Install i;
  i.psk = true;
  i.keyTypeFlag = keyTypeFlag;
  i.key = key ? key : "";
  // Copied before i is moved into Answer; a reference to i.key would be read after its text had
  // gone.
  const std::string seed = i.key;
  return self->Answer(std::move(i), seed, value, valueBytes, mac, macBytes);
}

int KvCertMgr::InstallCertExport(const char* userCertPath, const char* asCertPath, uint8_t** value, int* valueBytes,
                                 uint8_t** mac, int* macBytes) {
  KvCertMgr* self = Self();
  if (!self) return -1;
  Install i;
  i.userCertPath = userCertPath ? userCertPath : "";
  i.asCertPath = asCertPath ? asCertPath : "";
  // The separator keeps the pairs "ab", "c" and "a", "bc" from giving the same seed.
  const std::string seed = i.userCertPath + "|" + i.asCertPath;
  return self->Answer(std::move(i), seed, value, valueBytes, mac, macBytes);
}

}  // namespace sim
