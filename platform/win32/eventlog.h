// Event-log reporting (advapi32 shapes).
//
// Stand-in guarantees: only the local computer (a null server name) is
// served, any other gives RPC_S_SERVER_UNAVAILABLE; any source name is
// accepted, as Windows does for sources not registered; each report is
// recorded in the machine's Application log for tests to read.
#pragma once

#include "platform/win32/types.h"

#define EVENTLOG_SUCCESS 0x0000u
#define EVENTLOG_ERROR_TYPE 0x0001u
#define EVENTLOG_WARNING_TYPE 0x0002u
#define EVENTLOG_INFORMATION_TYPE 0x0004u

HANDLE RegisterEventSourceA(LPCSTR serverName, LPCSTR sourceName);
BOOL ReportEventA(HANDLE eventLog, WORD type, WORD category, DWORD eventId, void* userSid, WORD numStrings,
                  DWORD dataSize, LPCSTR* strings, LPVOID rawData);
BOOL DeregisterEventSource(HANDLE eventLog);
