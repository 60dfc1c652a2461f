// Terminal-services session queries (wtsapi32 / kernel32 shapes).
//
// What the stand-in guarantees:
// - The interactive user's session is 1. The console stays with it unless a
//   test or script switches the console to another session (another user
//   at the console) and back.
#pragma once

#include "platform/win32/types.h"

DWORD WTSGetActiveConsoleSessionId();
