/*
 * Plays the WAPI library for tests: plain functions serve as its exports and reach the shared
 * PellamStandIn component through Self. An export asks Record for its result, which also logs the
 * call, and fills its outputs only when that result is 0. Tests steer the answers with SetResult
 * and SetAdapterCount, read back what was logged or kept, and use Indicate to call into the
 * program. One mutex guards the shared state and is held only inside the component's short
 * methods.
 */
#include "platform/sim/PellamStandIn.h"

#include <cstdio>
#include <cstring>

#include "platform/sim/Modules.h"

namespace sim {

namespace {

// The exports receive no object pointer, so the component is looked up on the machine at each
// call.
PellamStandIn& Self() { return TheMachine().Get<PellamStandIn>(); }

// Layout of the library's adapter record (528 bytes).
struct AdapterInfo {
  uint32_t index;
  uint32_t mtu;
  uint8_t address[6];
  char name[256];
  char desc[256];
  uint8_t padding[2];
};
// The members add up without gaps: 4 + 4 + 6 + 256 + 256 + 2 = 528. A changed field would shift
// what the caller reads, and this stops the build if the total moves.
static_assert(sizeof(AdapterInfo) == 528);

// Writes 8 bytes in all: two 16-bit fields, then the data whose size `length` gives. The rest of
// the caller's record stays as it was, and a null record is accepted.
void FillCertificate(void* record) {
  if (!record) return;
  auto* bytes = static_cast<uint8_t*>(record);
  const uint16_t identify = 1, length = 4;
  std::memcpy(bytes, &identify, 2);
  std::memcpy(bytes + 2, &length, 2);
  const uint8_t der[4] = {0x30, 0x02, 0x05, 0x00};
  std::memcpy(bytes + 4, der, sizeof der);
}

uint32_t Initialize() { return Self().Record("WAPIAPIInitialize"); }
uint32_t UnInitialize() { return Self().Record("WAPIAPIUnInitialize"); }
uint32_t SetIndicate(PellamStandIn::Callback cb) {
  uint32_t r = Self().Record("WAPIAPISetIndicateProcCallBack");
  // A set failure result leaves the callback registered earlier in place.
  if (r == 0) Self().SetCallback(cb);
  return r;
}
// `adapters` is an array of pointers, and each of the first n must already point to a 528-byte
// record. On failure neither the count nor the records are touched.
uint32_t EnumAdapters(uint32_t* count, AdapterInfo** adapters) {
  uint32_t r = Self().Record("WAPIAPIEnumValidWLANAdapterInfo");
  if (r != 0) return r;
  // Read once, so the count reported matches the records filled even if a test changes the number
  // meanwhile.
  uint32_t n = Self().AdapterCount();
  // Having no adapters is reported as an error code, not as success with a count of 0.
  if (n == 0) return 228;
  for (uint32_t i = 0; i < n; ++i) {
    AdapterInfo* a = adapters[i];
    std::memset(a, 0, sizeof *a);
    a->index = i;
    a->mtu = 1500;
    // The index in the last byte gives each adapter its own address: adapter 2 ends in 02, the
    // other bytes being zero.
    a->address[5] = static_cast<uint8_t>(i);
    std::snprintf(a->name, sizeof a->name, "\\DEVICE\\{ADAPTER-%u}", i);
    std::snprintf(a->desc, sizeof a->desc, "WAPI adapter %u", i);
  }
  *count = n;
  return 0;
}
uint32_t SelectAdapter(uint32_t, uint32_t* type) {
  uint32_t r = Self().Record("WAPIAPIGetUserSelectAdapterIndex");
  if (r == 0 && type) *type = 1;
  return r;
}
uint32_t LoadUser(const char* path, void* cert, uint8_t* key) {
  // Kept before the result is known, so LoadedPaths also lists loads that were told to fail.
  Self().KeepPath(path);
  uint32_t r = Self().Record("WAPIAPILoadX509UserCertificate");
  if (r == 0) {
    FillCertificate(cert);
    if (key) key[0] = 0;
  }
  return r;
}
uint32_t LoadAs(const char* path, void* cert) {
  Self().KeepPath(path);
  uint32_t r = Self().Record("WAPIAPILoadX509ASCertificate");
  if (r == 0) FillCertificate(cert);
  return r;
}
// Unlike the load exports, the setup exports ignore their path, so it does not appear in
// LoadedPaths.
uint32_t SetupUser(const char*, void* cert, uint8_t* key) {
  uint32_t r = Self().Record("WAPIAPISetupX509UserCertificate");
  if (r == 0) {
    FillCertificate(cert);
    if (key) key[0] = 0;
  }
  return r;
}
uint32_t SetupAs(const char*, void* cert) {
  uint32_t r = Self().Record("WAPIAPISetupX509ASCertificate");
  if (r == 0) FillCertificate(cert);
  return r;
}
uint32_t EnumSystem(uint32_t* count, void**) {
  uint32_t r = Self().Record("WAPIAPIEnumSystemCertificate");
  // Reports an empty list, so the caller's array is not written.
  if (r == 0 && count) *count = 0;
  return r;
}
uint32_t GetParam(void*, void*, void*, void*, uint32_t* isGbw, void*, void*) {
  uint32_t r = Self().Record("WAPIAPIGetCertificateManagerParam");
  if (r == 0 && isGbw) *isGbw = 0;
  return r;
}
uint32_t DeleteCert(uint32_t) { return Self().Record("WAPIAPIDeleteCertificate"); }
uint32_t Cancel() { return Self().Record("WAPIAPIAccessUserCancle"); }
uint32_t Disassociate() { return Self().Record("WAPIAPIDisAssociate"); }
uint32_t Acquire(void* config) {
  // The access point record is 17112 bytes.
  Self().KeepConfig(static_cast<const uint8_t*>(config), 17112);
  return Self().Record("WAPIAPIAcquireAccessAPConfigParam");
}

}  // namespace

// The names here match those the functions pass to Record, so SetResult takes the export's own
// name. Export also notes each function's type, so changing a signature above changes the
// prototype tests can check.
void PellamStandIn::Install(const std::string& winPath) {
  machine_.Get<Modules>().RegisterStandIn(
      winPath, {{"WAPIAPIInitialize", &Initialize},
                {"WAPIAPIUnInitialize", &UnInitialize},
                {"WAPIAPISetIndicateProcCallBack", &SetIndicate},
                {"WAPIAPIEnumValidWLANAdapterInfo", &EnumAdapters},
                {"WAPIAPIGetUserSelectAdapterIndex", &SelectAdapter},
                {"WAPIAPILoadX509UserCertificate", &LoadUser},
                {"WAPIAPILoadX509ASCertificate", &LoadAs},
                {"WAPIAPISetupX509UserCertificate", &SetupUser},
                {"WAPIAPISetupX509ASCertificate", &SetupAs},
                {"WAPIAPIEnumSystemCertificate", &EnumSystem},
                {"WAPIAPIGetCertificateManagerParam", &GetParam},
                {"WAPIAPIDeleteCertificate", &DeleteCert},
                {"WAPIAPIAccessUserCancle", &Cancel},
                {"WAPIAPIDisAssociate", &Disassociate},
                {"WAPIAPIAcquireAccessAPConfigParam", &Acquire}});
}

// The result holds for later calls until it is replaced; it is not used up by one call.
void PellamStandIn::SetResult(const std::string& exportName, uint32_t result) {
  std::lock_guard<std::mutex> lock(mutex_);
  results_[exportName] = result;
}

void PellamStandIn::SetAdapterCount(uint32_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The cap bounds how many caller records EnumAdapters writes: 20 becomes 16, while 0 is kept.
  adapters_ = n > 16 ? 16 : n;
}

uint32_t PellamStandIn::AdapterCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return adapters_;
}

std::vector<std::string> PellamStandIn::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

uint32_t PellamStandIn::Record(const std::string& exportName) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged before the result is looked up, so calls that fail are in the list too.
  calls_.push_back(exportName);
  auto it = results_.find(exportName);
  return it == results_.end() ? 0 : it->second;
}

void PellamStandIn::KeepPath(const char* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  paths_.push_back(path ? path : "");
}

void PellamStandIn::KeepConfig(const uint8_t* config, size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Copies the bytes, so the caller may reuse its record. A null config gives an empty range and
  // clears the record kept before.
  config_.assign(config, config + (config ? size : 0));
}

std::vector<std::string> PellamStandIn::LoadedPaths() {
  std::lock_guard<std::mutex> lock(mutex_);
  return paths_;
}

std::vector<uint8_t> PellamStandIn::LastAccessPointConfig() {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

void PellamStandIn::SetCallback(Callback cb) {
  std::lock_guard<std::mutex> lock(mutex_);
  callback_ = cb;
}

bool PellamStandIn::Indicate(uint32_t kind, uint32_t code, const std::string& text) {
  Callback cb;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied out so that the call below runs without the lock: a callback that calls an export
    // would otherwise block on this non-recursive mutex.
    cb = callback_;
  }
  if (!cb) return false;
  // The text pointer is valid only during the call, and the length leaves out the terminating
  // null.
  cb(kind, code, text.c_str(), static_cast<uint32_t>(text.size()));
  return true;
}

}  // namespace sim
