// Device I/O: requests to a driver through a handle that CreateFileA opened
// on "\\.\<device name>" (files.h) with OPEN_EXISTING.
#pragma once

#include "platform/win32/types.h"

#define IOCTL_NDIS_QUERY_GLOBAL_STATS 0x00170002u

// Carries out one request on an opened device. The adapter's driver takes
// IOCTL_NDIS_QUERY_GLOBAL_STATS with the 4-byte OID as input and the caller's
// buffer as output (for a set, as data), and answers FALSE with
// ERROR_GEN_FAILURE when it refuses a request, ERROR_NOT_SUPPORTED for an OID
// it does not know, ERROR_INSUFFICIENT_BUFFER when the answer does not fit
// and ERROR_DEVICE_NOT_CONNECTED once the card was removed. Handles that name
// no device give ERROR_INVALID_HANDLE. Overlapped requests are taken only by
// devices that offer them (the bridging control device; others answer
// ERROR_NOT_SUPPORTED); they complete before the call returns, with the
// record's Internal and InternalHigh filled and its event set on success.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped);

// The record of an overlapped transfer that has not completed yet holds this
// in Internal.
#define STATUS_PENDING_VALUE 0x00000103u
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_INCOMPLETE 996L
#ifndef ERROR_NOT_FOUND
#define ERROR_NOT_FOUND 1168L
#endif

// The outcome of an overlapped ReadFile/WriteFile on a device. With `wait`
// the call blocks (idle for the virtual clock) until the transfer completes;
// without it a transfer still pending fails with ERROR_IO_INCOMPLETE. A
// cancelled transfer fails with ERROR_OPERATION_ABORTED.
BOOL GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
// Cancels the pending transfer of that record on the device (null: every
// pending transfer of the handle's device); ERROR_NOT_FOUND when none pends.
BOOL CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped);
