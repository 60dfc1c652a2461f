// The bridging control device: a driver outside the system that the station
// utility's bridging client reaches through CreateFileA on "\\.\<name>" and
// DeviceIoControl. It knows two requests, each with a 4-byte word:
//   0x80000000  the version: the word goes in and comes back as the version
//   0x80000004  bridging: the word in is the value to set (no output)
//
//   [bridge]
//   name=KvBridge     ; the device name after "\\.\" (compared without case)
//   version=2         ; the word answered to 0x80000000
//   present=1         ; 0: the driver is not loaded and the name does not open
//
// Without a [bridge] section the machine has no such device. Requests
// complete at once, with or without an OVERLAPPED record; every request is
// logged for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/Devices.h"
#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

// A device that accepts requests made with an OVERLAPPED record (opened
// with FILE_FLAG_OVERLAPPED). Its requests complete before DeviceIoControl
// returns: the record's Internal gets the status, InternalHigh the bytes
// returned, and its event is set when the request succeeded.
class OverlappedDeviceFile : public DeviceFile {
 public:
  virtual bool IoControlOverlapped(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                                   DWORD* bytesReturned, DWORD* error, bool overlapped) = 0;
  bool IoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* bytesReturned,
                 DWORD* error) override {
    return IoControlOverlapped(code, in, inLength, out, outLength, bytesReturned, error, false);
  }
};

class BridgeDevice : public Component {
 public:
  static constexpr DWORD kGetVersion = 0x80000000u;
  static constexpr DWORD kSetBridging = 0x80000004u;

  // One request as the device saw it.
  struct Request {
    uint64_t timeMs = 0;
    DWORD code = 0;
    std::vector<uint8_t> input;
    DWORD outputLength = 0;
    bool overlapped = false;
    DWORD error = 0;  // 0 when carried out
  };

  explicit BridgeDevice(Machine& machine);
  void Configure(const Description& d) override;

  bool installed() const;
  std::string name() const;
  // Test API.
  void SetVersion(DWORD version);
  DWORD version();
  void SetPresent(bool present);
  // The last bridging value set, if any.
  std::optional<DWORD> bridging();
  std::vector<Request> Log();
  void ClearLog();
  // Handles opened on the device and not yet closed.
  int OpenHandles();
  // The device, its state and its request log, one request a line:
  //   "   1000 ms 0x80000004 in 01 00 00 00 out 0 overlapped"
  std::string Describe();

  // The device's state, shared with its open handles (which may outlive
  // the component while the machine goes).
  struct State;

 private:
  Machine& machine_;
  std::shared_ptr<State> state_;
};

}  // namespace sim
