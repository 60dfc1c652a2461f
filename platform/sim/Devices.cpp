/*
 * Resolves a device name to an object that takes I/O control calls. OpenDevice asks the adapters
 * first and the DeviceNames table second. An adapter's handle forwards one control code to
 * Adapter::Request, while other devices come from the opener registered under their upper-cased
 * name. A mutex guards that table.
 */
#include "platform/sim/Devices.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sim/Adapter.h"

namespace sim {

namespace {

constexpr DWORD kIoctlNdisQueryGlobalStats = 0x00170002;

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// A handle on an adapter's driver. A request made through it after the card
// was pulled fails without reaching the driver, as on a surprise removal.
class AdapterDevice : public DeviceFile {
 public:
  explicit AdapterDevice(std::shared_ptr<Adapter> adapter) : adapter_(std::move(adapter)) {}

  bool IoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* bytesReturned,
                 DWORD* error) override {
    *bytesReturned = 0;
    if (!adapter_->present()) return Fail(error, ERROR_DEVICE_NOT_CONNECTED);
    if (code != kIoctlNdisQueryGlobalStats) return Fail(error, ERROR_INVALID_FUNCTION);
    // A null out passes only with outLength 0; in must hold the 4 bytes of oid.
    if (!in || inLength < 4 || (!out && outLength)) return Fail(error, ERROR_INVALID_PARAMETER);
    uint32_t oid;
    std::memcpy(&oid, in, 4);
    uint32_t returned = 0;
    uint32_t result = adapter_->Request(oid, out, outLength, &returned);
    *bytesReturned = returned;
    // The count is handed back before this test, so the caller gets it on failure too.
    if (result) return Fail(error, result);
    return true;
  }

 private:
  static bool Fail(DWORD* error, DWORD code) {
    *error = code;
    return false;
  }
  std::shared_ptr<Adapter> adapter_;
};

}  // namespace

void DeviceNames::Register(const std::string& name, Opener opener) {
  std::lock_guard<std::mutex> lock(mutex_);
  openers_[Upper(name)] = std::move(opener);
}

void DeviceNames::Unregister(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  openers_.erase(Upper(name));
}

DeviceNames::Opener DeviceNames::Find(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = openers_.find(Upper(name));
  // Hands back a copy, so OpenDevice runs the opener after the lock is gone and an opener may
  // itself call Register.
  return it == openers_.end() ? nullptr : it->second;
}

std::shared_ptr<DeviceFile> OpenDevice(const std::string& name, DWORD* error) {
  Machine& m = TheMachine();
  if (auto adapter = m.Get<Adapters>().FindByDeviceName(name)) {
    // A matching adapter settles the name: when it is not openable, the call fails without trying
    // the registered openers.
    if (adapter->openable()) {
      *error = ERROR_SUCCESS;
      return std::make_shared<AdapterDevice>(adapter);
    }
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (auto opener = m.Get<DeviceNames>().Find(name)) return opener(error);
  *error = ERROR_FILE_NOT_FOUND;
  return nullptr;
}

}  // namespace sim
