/*
 * Sends control requests to a bridging driver over one device handle, and asks for its version
 * before it changes the bridging state. The constructor opens the handle and makes the event; the
 * requests then pass through Control. Requests that bring no OVERLAPPED share the object's own
 * record and event, so two of them must not be in flight at once.
 */
#include "station/device/BridgeDevice.h"

#include <cstdio>
#include <string>

namespace corvina {

CBridgeDevice::CBridgeDevice(const char* name) {
  std::string path = "\\\\.\\";
  if (name) path += name;
  m_bReady = 0;
  m_hDevice = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  // The first open also asks for delete-on-close; when that is refused, the same open is tried
  // without it.
  if (m_hDevice == INVALID_HANDLE_VALUE)
    m_hDevice = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
  m_Overlapped.hEvent = nullptr;
  if (m_hDevice == INVALID_HANDLE_VALUE) return;
  m_Overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Ready means handle and event both exist. Without the event the handle stays open until Close.
  if (m_Overlapped.hEvent) m_bReady = 1;
}

CBridgeDevice::~CBridgeDevice() { Close(); }

void CBridgeDevice::Close() {
  // Forgets what it closed, so that a second Close (the destructor after an
  // explicit one) closes nothing twice.
  if (m_hDevice != INVALID_HANDLE_VALUE) CloseHandle(m_hDevice);
  m_hDevice = INVALID_HANDLE_VALUE;
  if (m_Overlapped.hEvent) CloseHandle(m_Overlapped.hEvent);
  m_Overlapped.hEvent = nullptr;
  m_bReady = 0;
}

int CBridgeDevice::Control(DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize,
                           DWORD* bytesReturned, OVERLAPPED* overlapped) {
  if (m_hDevice == INVALID_HANDLE_VALUE) return 0;
  return DeviceIoControl(m_hDevice, code, input, inputSize, output, outputSize, bytesReturned,
                         overlapped ? overlapped : &m_Overlapped)
             ? 1
             : 0;
}

DWORD CBridgeDevice::GetVersion() {
  // Serves as input and output of the request. The preset stays when nothing is written, and as it
  // is not 2, SetBridging then sends nothing.
  DWORD version = 0xFFFFFFFFu;
  DWORD returned = 0;
  Control(IOCTL_BRIDGE_GET_VERSION, &version, sizeof version, &version, sizeof version, &returned, nullptr);
  return version;
}

int CBridgeDevice::SetBridging(DWORD value) {
  if (GetVersion() != 2) return 0;
  std::fputs("\nThis version support bridging.\n", stdout);
  std::fflush(stdout);
  DWORD returned = 0;
  return Control(IOCTL_BRIDGE_SET_BRIDGING, &value, sizeof value, nullptr, 0, &returned, nullptr);
}

}  // namespace corvina
