// The simulated driver's Wi-Fi Protected Setup. The driver runs the
// exchange itself; the utility starts a run (OID_KX_WPS_START), hands it the
// registrar's credential table (OID_KX_WPS_SET_PROFILE_TABLE) and polls its
// status, then reads the credentials and the channel of a successful run.
//
// A run lasts on the machine clock: 400 ms of scanning, then one protocol
// step each 200 ms, success after the last step. What it meets comes from
// the [network] sections of the air (Air.h):
// - a push-button run finds the WPS networks whose button was pressed
//   (wps_pbc=1): none answers "No PBC AP available" (258) and two or more
//   "Too many PBC AP available" (257, session overlap) until the walk time
//   of 120 s ends, after which the status is 0 (not used);
// - a PIN run goes to the access point of the start record's BSSID: a
//   network that is not heard or has no WPS keeps it scanning (2) until the
//   walk time ends; a registrar that was given no PIN (no wps_pin) answers
//   M2D until then; another PIN than the network's fails after M4 with
//   "Error PIN Code (R-Hash mismatch)" (262) and the run ends 2 s later.
// An enrollee run gets the network's own credential (SSID, authentication,
// encryption, key and address); a registrar run (role 2) hands credential
// 0 of the table it was given to the access point, which beacons and
// accepts that credential from then on, and gets the same table back.
// The hardware push button (WpsPressButton) reads as pressed once; its run
// is short (the button was pressed while the access point's was).
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/sim/Adapter.h"
#include "platform/sim/Air.h"
#include "platform/sim/Clock.h"

namespace sim {

namespace {

// Query forms; the sets arrive with 0xFF800000 ORed in.
constexpr uint32_t kOidWpsStart = 0xFF0C002A;
constexpr uint32_t kOidWpsStatus = 0xFF0C002D;
constexpr uint32_t kOidWpsProfileTable = 0xFF0C002E;
constexpr uint32_t kOidWpsHardwareButton = 0xFF0C002F;
constexpr uint32_t kOidWpsSetProfileTable = 0xFF0C0049;
constexpr uint32_t kOidWpsChannel = 0xFF710152;

constexpr uint32_t kErrorInvalidParameter = 87;
constexpr size_t kStartRecordSize = 56;
constexpr size_t kTableSize = 996;
constexpr uint32_t kModePin = 0x10000000;
constexpr uint32_t kModePbc = 0x20000000;

constexpr uint64_t kScanMs = 400;
constexpr uint64_t kStepMs = 200;
constexpr uint64_t kWalkMs = 120000;
constexpr uint64_t kFailureShownMs = 2000;

constexpr uint32_t kScanning = 2;
constexpr uint32_t kSuccess = 15;
constexpr uint32_t kTooManyPbc = 257;
constexpr uint32_t kNoPbc = 258;
constexpr uint32_t kPinMismatch = 262;

// Protocol steps of the two roles; the last step is followed by success.
const uint32_t kEnrolleeSteps[] = {3, 4, 5, 6, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27};
const uint32_t kRegistrarSteps[] = {3, 4, 5, 6, 17, 34, 35, 37, 38, 39, 40, 41, 42, 43};
// Where each role waits when the registrar has no PIN, and fails on a
// wrong one (indices into the steps).
constexpr size_t kM2dAfter = 6;     // enrollee: received M2D (20); registrar: sending M2D (36)
constexpr size_t kMismatchAfter = 9;  // after M4

uint64_t Now() {
  if (Machine* m = Machine::Current()) return m->Get<Clock>().NowMs();
  return 0;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && at + i < b.size(); ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> U32Bytes(uint32_t v) {
  std::vector<uint8_t> b(4, 0);
  PutU32(b, 0, v);
  return b;
}

// The credential table holding the network's own credential.
std::vector<uint8_t> NetworkCredentialTable(const AirNetwork& n) {
  std::vector<uint8_t> table(kTableSize, 0);
  PutU32(table, 0, 1);
  const size_t c = 4;
  const size_t ssidLength = std::min<size_t>(n.ssid.size(), 32);
  PutU32(table, c, static_cast<uint32_t>(ssidLength));
  std::memcpy(&table[c + 4], n.ssid.data(), ssidLength);
  uint32_t auth = 0x0001;
  uint32_t encryption = 0x0001;
  if (n.security == "wpa2-psk") auth = 0x0020;
  if (n.security == "wpa-psk") auth = 0x0002;
  if (n.security == "wep") encryption = 0x0002;
  if (n.security == "wpa2-psk" || n.security == "wpa-psk") encryption = n.cipher == "tkip" ? 0x0004 : 0x0008;
  PutU32(table, c + 36, auth);
  PutU32(table, c + 40, encryption);
  const size_t keyLength = encryption == 0x0001 ? 0 : std::min<size_t>(n.key.size(), 64);
  PutU32(table, c + 48, static_cast<uint32_t>(keyLength));
  std::memcpy(&table[c + 52], n.key.data(), keyLength);
  std::memcpy(&table[c + 116], n.bssid, 6);
  return table;
}

// The network as the access point runs it after a registrar configured it
// with credential 0 of `table`; false when the credential is not one a
// network of the air can carry.
bool ConfigureFromCredential(const std::vector<uint8_t>& table, AirNetwork* n) {
  if (table.size() < kTableSize || U32At(table, 0) == 0) return false;
  const size_t c = 4;
  const uint32_t ssidLength = std::min<uint32_t>(U32At(table, c), 32);
  const uint32_t auth = U32At(table, c + 36);
  const uint32_t encryption = U32At(table, c + 40);
  const uint32_t keyLength = std::min<uint32_t>(U32At(table, c + 48), 64);
  n->ssid.assign(reinterpret_cast<const char*>(&table[c + 4]), ssidLength);
  n->key.assign(reinterpret_cast<const char*>(&table[c + 52]), keyLength);
  if (auth == 0x0020 || auth == 0x0002 || auth == 0x0022) {
    n->security = auth == 0x0020 ? "wpa2-psk" : "wpa-psk";
    n->cipher = encryption == 0x0004 ? "tkip" : "aes";
  } else if (auth == 0x0001) {
    n->security = encryption == 0x0002 ? "wep" : "open";
    if (encryption != 0x0002) n->key.clear();
  } else {
    return false;
  }
  n->capability = -1;
  return true;
}

}  // namespace

struct WpsState {
  std::mutex mutex;
  bool running = false;
  bool hardware = false;  // the run the push button started
  uint32_t mode = 0;
  uint8_t role = 1;
  std::string pin;
  uint8_t bssid[6] = {};
  uint64_t startMs = 0;
  int buttonPresses = 0;
  AirNetwork buttonNetwork;
  std::vector<uint8_t> registrarTable = std::vector<uint8_t>(kTableSize, 0);
  std::vector<uint8_t> result = std::vector<uint8_t>(kTableSize, 0);
  uint32_t channel = 1;
  uint32_t lastStatus = 0;

  // The status now (mutex held); a success leaves the credentials in
  // `result` once.
  uint32_t Status(uint64_t now) {
    if (!running) return lastStatus;
    const uint64_t elapsed = now - startMs;
    const uint32_t kind = mode == kModePin ? kModePin : 0;
    uint32_t code = Progress(elapsed);
    lastStatus = kind | code;
    return lastStatus;
  }

 private:
  uint32_t End(uint32_t code) {
    running = false;
    return code;
  }

  uint32_t Succeed(const AirNetwork& target) {
    if (role == 2) {
      result = registrarTable;
      AirNetwork configured = target;
      if (Machine* m = Machine::Current(); m && ConfigureFromCredential(registrarTable, &configured)) {
        Air& air = m->Get<Air>();
        air.Remove(target.ssid);
        air.Add(configured);
      }
    } else {
      result = NetworkCredentialTable(target);
    }
    channel = static_cast<uint32_t>(target.channel);
    return End(kSuccess);
  }

  uint32_t Progress(uint64_t elapsed) {
    if (hardware) return elapsed < 300 ? 3 : Succeed(buttonNetwork);
    if (elapsed >= kWalkMs) return End(0);
    if (elapsed < kScanMs) return kScanning;
    std::vector<AirNetwork> networks;
    if (Machine* m = Machine::Current()) networks = m->Get<Air>().Networks();
    const AirNetwork* target = nullptr;
    if (mode == kModePbc) {
      int pressed = 0;
      for (const AirNetwork& n : networks)
        if (n.wps && n.wpsPbc && !n.adhoc) {
          ++pressed;
          target = &n;
        }
      if (pressed == 0) return kNoPbc;
      if (pressed > 1) return kTooManyPbc;
    } else {
      for (const AirNetwork& n : networks)
        if (n.wps && std::memcmp(n.bssid, bssid, 6) == 0) target = &n;
      if (!target) return kScanning;
    }
    const uint32_t* steps = role == 2 ? kRegistrarSteps : kEnrolleeSteps;
    const size_t count = sizeof kEnrolleeSteps / sizeof kEnrolleeSteps[0];
    const size_t step = static_cast<size_t>((elapsed - kScanMs) / kStepMs);
    if (mode == kModePin) {
      if (target->wpsPin.empty() && step >= kM2dAfter) return role == 2 ? 36 : 20;
      if (!target->wpsPin.empty() && target->wpsPin != pin && step >= kMismatchAfter) {
        const uint64_t failedAt = kScanMs + kMismatchAfter * kStepMs;
        if (elapsed - failedAt >= kFailureShownMs) return End(0);
        return kPinMismatch;
      }
    }
    if (step < count) return steps[step];
    return Succeed(*target);
  }
};

void Adapter::SetWpsDefaults() {
  auto wps = std::make_shared<WpsState>();
  wps_ = wps;
  handlers_[kOidWpsStart] = [wps](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (!set) return kErrorInvalidParameter;
    if (data.size() < kStartRecordSize) return kErrorInvalidParameter;
    const uint32_t mode = U32At(data, 0);
    if (mode != kModePin && mode != kModePbc) return kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(wps->mutex);
    wps->running = true;
    wps->hardware = false;
    wps->mode = mode;
    wps->pin.assign(reinterpret_cast<const char*>(&data[4]), 8);
    std::memcpy(wps->bssid, &data[48], 6);
    wps->role = data[55] == 2 ? 2 : 1;
    wps->startMs = Now();
    wps->result.assign(kTableSize, 0);
    return 0;
  };
  handlers_[kOidWpsSetProfileTable] = [wps](bool set, std::vector<uint8_t>& data) -> uint32_t {
    std::lock_guard<std::mutex> lock(wps->mutex);
    if (set) {
      if (data.size() < kTableSize) return kErrorInvalidParameter;
      wps->registrarTable.assign(data.begin(), data.begin() + kTableSize);
    } else {
      data = wps->registrarTable;
    }
    return 0;
  };
  handlers_[kOidWpsStatus] = [wps](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(wps->mutex);
    data = U32Bytes(wps->Status(Now()));
    return 0;
  };
  handlers_[kOidWpsProfileTable] = [wps](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(wps->mutex);
    data = wps->result;
    return 0;
  };
  handlers_[kOidWpsChannel] = [wps](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(wps->mutex);
    data = U32Bytes(wps->channel);
    return 0;
  };
  handlers_[kOidWpsHardwareButton] = [wps](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(wps->mutex);
    const bool pressed = wps->buttonPresses > 0;
    if (pressed) {
      --wps->buttonPresses;
      // The driver starts the exchange when it reports the button.
      wps->running = true;
      wps->hardware = true;
      wps->mode = kModePbc;
      wps->role = 1;
      wps->startMs = Now();
    }
    data = U32Bytes(pressed ? 1 : 0);
    return 0;
  };
}

void Adapter::WpsPressButton(const AirNetwork& network) {
  std::lock_guard<std::mutex> lock(wps_->mutex);
  wps_->buttonPresses = 1;
  wps_->buttonNetwork = network;
}

}  // namespace sim
