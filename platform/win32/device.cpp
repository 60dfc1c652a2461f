#include "platform/win32/device.h"

#include "platform/sim/Devices.h"
#include "platform/sim/Handles.h"
#include "platform/win32/errors.h"

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
  auto device = sim::TheMachine().Get<sim::Handles>().Get<sim::DeviceFile>(hDevice);
  if (!device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (lpOverlapped) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  DWORD returned = 0;
  DWORD error = ERROR_SUCCESS;
  bool ok = device->IoControl(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize, &returned,
                              &error);
  if (lpBytesReturned) *lpBytesReturned = returned;
  if (!ok) {
    SetLastError(error ? error : ERROR_GEN_FAILURE);
    return FALSE;
  }
  return TRUE;
}
