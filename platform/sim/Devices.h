// Devices reached through CreateFileA on "\\.\<name>" (the adapter's driver,
// the WAPI protocol driver, ...). CreateFileA hands the name after "\\.\" to
// OpenDevice; DeviceIoControl calls the opened device's IoControl.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sim/Handles.h"

namespace sim {

class DeviceFile : public KernelObject {
 public:
  // Carries out one I/O control request; returns false with *error set when
  // the device refuses it.
  virtual bool IoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                         DWORD* bytesReturned, DWORD* error) = 0;
  // ReadFile and WriteFile on the device; most devices take neither
  // (ERROR_INVALID_FUNCTION). A read that pends returns false with
  // ERROR_IO_PENDING and completes later through the OVERLAPPED record
  // (Internal, InternalHigh, its event set).
  virtual bool Read(void* /*buffer*/, DWORD /*length*/, DWORD* /*done*/, OVERLAPPED* /*overlapped*/, DWORD* error) {
    *error = ERROR_INVALID_FUNCTION;
    return false;
  }
  virtual bool Write(const void* /*buffer*/, DWORD /*length*/, DWORD* /*done*/, OVERLAPPED* /*overlapped*/,
                     DWORD* error) {
    *error = ERROR_INVALID_FUNCTION;
    return false;
  }
  // Ends the pending read of that record (null: all of them) with
  // ERROR_OPERATION_ABORTED; false when none was pending.
  virtual bool Cancel(OVERLAPPED* /*overlapped*/) { return false; }
};

// Opens the device named `name` (the text after "\\.\", compared without
// case); null with *error = ERROR_FILE_NOT_FOUND when no such device is
// present (an adapter unplugged, a driver not loaded).
std::shared_ptr<DeviceFile> OpenDevice(const std::string& name, DWORD* error);

// Devices other than the wireless adapters (which OpenDevice finds itself)
// register an opener under their device name here.
class DeviceNames : public Component {
 public:
  explicit DeviceNames(Machine&) {}
  using Opener = std::function<std::shared_ptr<DeviceFile>(DWORD* error)>;
  void Register(const std::string& name, Opener opener);
  void Unregister(const std::string& name);
  // Null when no opener has that name (compared without case).
  Opener Find(const std::string& name);

 private:
  std::mutex mutex_;
  std::map<std::string, Opener> openers_;  // upper-cased names
};

}  // namespace sim
