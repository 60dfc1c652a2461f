/*
 * Resolves a handle to a simulated device object, hands control requests and cancellations to it,
 * and turns the outcome into a BOOL with SetLastError. DeviceIoControl completes an overlapped
 * record itself before it returns, while GetOverlappedResult also copes with a record still marked
 * pending by waiting on its event. Internal carries the status and InternalHigh the byte count in
 * both.
 */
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
  // A record is refused, not ignored, when the device has no overlapped interface. An
  // overlapped-capable device still accepts a call without a record.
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
  // Stored before success is checked, so a failed request also reports the device's count, or 0 if
  // it set none.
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

BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait) {
  if (!lpOverlapped || !sim::TheMachine().Get<sim::Handles>().Get<sim::DeviceFile>(hFile)) {
    SetLastError(lpOverlapped ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  volatile ULONG_PTR* status = &lpOverlapped->Internal;
  if (*status == STATUS_PENDING_VALUE) {
    // Without an event there is nothing to block on, so a pending record counts as incomplete even
    // when bWait is set.
    if (!bWait || !lpOverlapped->hEvent) {
      SetLastError(ERROR_IO_INCOMPLETE);
      return FALSE;
    }
    // The device sets the event after it has filled the record.
    while (*status == STATUS_PENDING_VALUE)
      if (WaitForSingleObject(lpOverlapped->hEvent, INFINITE) == WAIT_FAILED) return FALSE;
  }
  if (lpNumberOfBytesTransferred) *lpNumberOfBytesTransferred = static_cast<DWORD>(lpOverlapped->InternalHigh);
  // Once no longer pending, Internal holds a Win32 error code, which can go to SetLastError
  // unchanged.
  if (*status != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(*status));
    return FALSE;
  }
  return TRUE;
}

BOOL CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped) {
  auto device = sim::TheMachine().Get<sim::Handles>().Get<sim::DeviceFile>(hFile);
  if (!device) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!device->Cancel(lpOverlapped)) {
    SetLastError(ERROR_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
