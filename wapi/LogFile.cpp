/*
 * Keeps at most one log file handle and one named mutex in module-wide variables, and passes
 * reports on to the Windows event log. Both open functions close a file still held before they
 * take another. The close functions put the variables back to their empty values, so a second
 * close finds no file and returns 0.
 */
#include "wapi/LogFile.h"

#include "platform/Win32.h"

namespace pellam {
namespace {

// Kept from WAPIAPIInitialize to WAPIAPIUnInitialize.
HANDLE g_logMutex = nullptr;
HANDLE g_logFile = INVALID_HANDLE_VALUE;

HANDLE OpenShared(const char* path, DWORD disposition) {
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string LogFilePath() {
  char exe[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder(exe, n < MAX_PATH ? n : 0);
  // GetModuleFileNameA returns MAX_PATH for a path it had to cut; such a path is dropped, which
  // leaves "\log.txt".
  size_t slash = folder.find_last_of('\\');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return folder + "\\log.txt";
}

int OpenLogFile(const char* path) {
  if (!g_logMutex) g_logMutex = CreateMutexA(nullptr, TRUE, "PellamProtocolMutex");
  if (g_logFile != INVALID_HANDLE_VALUE) CloseHandle(g_logFile);
  g_logFile = OpenShared(path, CREATE_ALWAYS);
  return g_logFile != INVALID_HANDLE_VALUE ? 1 : 0;
}

int OpenLogFileAppend(const char* path) {
  if (g_logFile != INVALID_HANDLE_VALUE) CloseHandle(g_logFile);
  g_logFile = OpenShared(path, OPEN_EXISTING);
  if (g_logFile == INVALID_HANDLE_VALUE) return 0;
  SetFilePointer(g_logFile, 0, nullptr, FILE_END);
  return 1;
}

int CloseLogFile() {
  // Only the owning thread can release a mutex, and OpenLogFile asks for ownership when it creates
  // this one. The result tells of the file alone.
  if (g_logMutex) {
    ReleaseMutex(g_logMutex);
    // The handle goes too, so a cycle of initialisations leaks none.
    CloseHandle(g_logMutex);
    g_logMutex = nullptr;
  }
  return CloseLogFileOnly();
}

int CloseLogFileOnly() {
  if (g_logFile == INVALID_HANDLE_VALUE) return 0;
  BOOL ok = CloseHandle(g_logFile);
  g_logFile = INVALID_HANDLE_VALUE;
  return ok ? 1 : 0;
}

void WAPIDebugReport(uint32_t, uint32_t, const char*) {}

int ReportToEventLog(uint32_t eventId, const char* text, uint16_t type) {
  HANDLE source = RegisterEventSourceA(nullptr, "PellamProtocol");
  if (!source) return 0;
  LPCSTR strings[1] = {text ? text : ""};
  BOOL ok = ReportEventA(source, type, 0, eventId, nullptr, 1, 0, strings, nullptr);
  DeregisterEventSource(source);
  return ok ? 1 : 0;
}

}  // namespace pellam
