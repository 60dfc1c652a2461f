/*
 * Simulates a control device that answers a version request, stores a bridging value and logs the
 * requests it receives. Configure registers an opener under the device name; a successful open
 * counts a handle and yields a BridgeFile, whose requests arrive through IoControlOverlapped. The
 * component, the opener and the files share one State through a shared_ptr, so the test setters
 * also take effect on handles that are already open. The mutex inside State serializes requests
 * with those calls.
 */
#include "platform/sim/BridgeDevice.h"

#include <cstdio>
#include <cstring>

#include "platform/sim/Clock.h"

namespace sim {

struct BridgeDevice::State {
  std::mutex mutex;
  bool installed = false;
  bool present = true;
  std::string name = "KvBridge";
  DWORD version = 2;
  std::optional<DWORD> bridging;
  std::vector<Request> log;
  int openHandles = 0;
};

namespace {

bool Refuse(DWORD* error, DWORD code) {
  *error = code;
  return false;
}

class BridgeFile : public OverlappedDeviceFile {
 public:
  BridgeFile(std::shared_ptr<BridgeDevice::State> state, Machine& machine) : state_(std::move(state)), machine_(machine) {}
  // The close notification and the destructor both call Release, and released_ turns the second
  // call into a no-op, so a handle is counted down once. Release locks the state's mutex, so code
  // holding that mutex must not destroy a file.
  ~BridgeFile() override { Release(); }
  void OnHandleClosed() override { Release(); }

  bool IoControlOverlapped(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                           DWORD* bytesReturned, DWORD* error, bool overlapped) override {
    *bytesReturned = 0;
    *error = ERROR_SUCCESS;
    BridgeDevice::Request r;
    // A handle can outlive its machine, so the reference is first compared by address and the
    // clock is read if that machine is current; otherwise the logged time is 0.
    r.timeMs = Machine::Current() == &machine_ ? machine_.Get<Clock>().NowMs() : 0;
    r.code = code;
    if (in && inLength) r.input.assign(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + inLength);
    r.outputLength = outLength;
    r.overlapped = overlapped;

    std::lock_guard<std::mutex> lock(state_->mutex);
    bool ok = true;
    // Checked before the request code, so a handle opened earlier starts failing once the device
    // is marked absent.
    if (!state_->present) {
      ok = Refuse(error, ERROR_DEVICE_NOT_CONNECTED);
    } else if (code == BridgeDevice::kGetVersion) {
      // The input word is required even though its value is not used.
      if (!in || inLength < 4 || !out || outLength < 4) {
        ok = Refuse(error, ERROR_INVALID_PARAMETER);
      } else {
        std::memcpy(out, &state_->version, 4);
        *bytesReturned = 4;
      }
    } else if (code == BridgeDevice::kSetBridging) {
      if (!in || inLength < 4) {
        ok = Refuse(error, ERROR_INVALID_PARAMETER);
      } else {
        // Copied bytewise, since the caller's buffer need not be aligned for a DWORD. Input beyond
        // four bytes is ignored here but still logged.
        DWORD value = 0;
        std::memcpy(&value, in, 4);
        state_->bridging = value;
      }
    } else {
      ok = Refuse(error, ERROR_INVALID_FUNCTION);
    }
    // The outcome is stored before the record moves into the log, so refused requests appear there
    // with their code.
    r.error = *error;
    state_->log.push_back(std::move(r));
    return ok;
  }

 private:
  void Release() {
    if (released_) return;
    released_ = true;
    std::lock_guard<std::mutex> lock(state_->mutex);
    --state_->openHandles;
  }
  std::shared_ptr<BridgeDevice::State> state_;
  Machine& machine_;
  bool released_ = false;
};

}  // namespace

BridgeDevice::BridgeDevice(Machine& machine) : machine_(machine), state_(std::make_shared<State>()) {}

void BridgeDevice::Configure(const Description& d) {
  const Section* s = d.First("bridge");
  if (!s) return;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->installed = true;
    state_->name = s->Get("name", "KvBridge");
    state_->version = static_cast<DWORD>(s->GetInt("version", 2));
    state_->present = s->GetBool("present", true);
  }
  // The lock scope has ended, so Register runs without the mutex. The opener holds its own
  // reference to State and is registered even when present is 0, so a later SetPresent(true) lets
  // the name open.
  std::shared_ptr<State> state = state_;
  Machine* machine = &machine_;
  machine_.Get<DeviceNames>().Register(state_->name, [state, machine](DWORD* error) -> std::shared_ptr<DeviceFile> {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!state->present) {
      *error = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    ++state->openHandles;
    *error = ERROR_SUCCESS;
    return std::make_shared<BridgeFile>(state, *machine);
  });
}

bool BridgeDevice::installed() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->installed;
}

std::string BridgeDevice::name() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->name;
}

void BridgeDevice::SetVersion(DWORD version) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->version = version;
}

DWORD BridgeDevice::version() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->version;
}

void BridgeDevice::SetPresent(bool present) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->present = present;
}

std::optional<DWORD> BridgeDevice::bridging() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->bridging;
}

std::vector<BridgeDevice::Request> BridgeDevice::Log() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->log;
}

void BridgeDevice::ClearLog() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->log.clear();
}

int BridgeDevice::OpenHandles() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->openHandles;
}

std::string BridgeDevice::Describe() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->installed) return "no bridging device\n";
  std::string text = "bridging device \\\\.\\" + state_->name + " version " + std::to_string(state_->version) +
                     (state_->present ? "" : " (not loaded)") + "\n";
  // Holds one piece at a time, so the input length is not limited by it. A two-byte bridging
  // request at 1000 ms reads: 1000 ms 0x80000004 in 01 00 out 0 refused 87.
  char line[160];
  for (const Request& r : state_->log) {
    std::snprintf(line, sizeof line, "%7llu ms 0x%08X in", static_cast<unsigned long long>(r.timeMs),
                  static_cast<unsigned>(r.code));
    text += line;
    for (uint8_t b : r.input) {
      std::snprintf(line, sizeof line, " %02X", b);
      text += line;
    }
    std::snprintf(line, sizeof line, " out %u%s", static_cast<unsigned>(r.outputLength),
                  r.overlapped ? " overlapped" : "");
    text += line;
    if (r.error) text += " refused " + std::to_string(r.error);
    text += "\n";
  }
  return text;
}

}  // namespace sim
