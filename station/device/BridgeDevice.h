// Client of the bridging control device, a driver outside the system that
// turns bridging on or off. Nothing in the station utility uses it; it is
// kept callable on its own.
#pragma once

#include <cstddef>

#include "platform/Win32.h"

namespace corvina {

constexpr DWORD IOCTL_BRIDGE_GET_VERSION = 0x80000000u;
constexpr DWORD IOCTL_BRIDGE_SET_BRIDGING = 0x80000004u;

class CBridgeDevice {
 public:
  // Opens "\\.\" + name for overlapped requests; m_bReady says whether it
  // opened and its event could be made.
  explicit CBridgeDevice(const char* name);
  ~CBridgeDevice();
  CBridgeDevice(const CBridgeDevice&) = delete;
  CBridgeDevice& operator=(const CBridgeDevice&) = delete;

  void Close();
  // 1 when DeviceIoControl succeeded; 0 when the device is not open. A null
  // `overlapped` uses the object's own record.
  int Control(DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize, DWORD* bytesReturned,
              OVERLAPPED* overlapped);
  // The device's version word; 0xFFFFFFFF when it did not answer.
  DWORD GetVersion();
  // Sends the value only to a device of version 2; 1 when it took it.
  int SetBridging(DWORD value);

  BYTE m_bReady = 0;
  OVERLAPPED m_Overlapped = {};
  HANDLE m_hDevice = INVALID_HANDLE_VALUE;
};

}  // namespace corvina
