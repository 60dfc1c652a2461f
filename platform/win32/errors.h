// The calling thread's last-error value (GetLastError / SetLastError).
// Every Win32-shaped call of the platform that fails sets it, as on Windows.
#pragma once

#include "platform/win32/types.h"

DWORD GetLastError();
void SetLastError(DWORD error);
