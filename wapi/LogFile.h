// The library's diagnostics: the log file beside the calling executable
// (created empty and never written), the debug report every failure path
// calls (it does nothing), and the event-log reporter.
#pragma once

#include <cstdint>
#include <string>

namespace pellam {

// The drive and folder of the calling process's executable (ending in a
// backslash) followed by "\log.txt".
std::string LogFilePath();

int OpenLogFile(const char* path);        // 1 created, 0 failed
int OpenLogFileAppend(const char* path);  // 1 opened, 0 failed
int CloseLogFile();                       // 1 closed, 0 failed
int CloseLogFileOnly();                   // 1 closed, 0 failed
void WAPIDebugReport(uint32_t kind, uint32_t code, const char* text);
int ReportToEventLog(uint32_t eventId, const char* text, uint16_t type);

}  // namespace pellam
