#include "platform/win32/device.h"

#include "platform/sim/BridgeDevice.h"
#include "platform/sim/Devices.h"
#include "platform/sim/Handles.h"
#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
  auto device = sim::TheMachine().Get<sim::Handles>().Get<sim::DeviceFile>(hDevice);
  if (!device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto overlappedDevice = std::dynamic_pointer_cast<sim::OverlappedDeviceFile>(device);
  if (lpOverlapped && !overlappedDevice) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  DWORD returned = 0;
  DWORD error = ERROR_SUCCESS;
  bool ok = overlappedDevice ? overlappedDevice->IoControlOverlapped(dwIoControlCode, lpInBuffer, nInBufferSize,
                                                                     lpOutBuffer, nOutBufferSize, &returned, &error,
                                                                     lpOverlapped != nullptr)
                             : device->IoControl(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer,
                                                 nOutBufferSize, &returned, &error);
  if (lpBytesReturned) *lpBytesReturned = returned;
  if (lpOverlapped) {
    // Completed before the call returns, as a request that did not pend.
    lpOverlapped->Internal = ok ? ERROR_SUCCESS : (error ? error : ERROR_GEN_FAILURE);
    lpOverlapped->InternalHigh = returned;
    if (ok && lpOverlapped->hEvent) SetEvent(lpOverlapped->hEvent);
  }
  if (!ok) {
    SetLastError(error ? error : ERROR_GEN_FAILURE);
    return FALSE;
  }
  return TRUE;
}
