// A simulated process: one program of the suite running on the machine.
//
// Every OS thread that runs on behalf of a simulated process (its UI thread,
// the worker threads it creates) has that process as its current process, so
// that calls such as GetModuleFileNameA, GetCurrentDirectoryA or a write under
// HKLM know who is asking. The process table (processes, threads, windows,
// message queues) extends this record; other components only read the fields
// below.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct Process {
  uint32_t id = 0;
  std::string name;              // program name, e.g. "Corvina"
  std::string exePath;           // Windows path, e.g. "C:\Program Files\Korvel\Corvina.exe"
  std::string commandLine;       // the arguments after the program name, as given
  std::string currentDirectory;  // Windows path without trailing backslash, e.g. "C:\Program Files\Korvel"
  std::string user;              // account name of the process's user
  bool administrator = true;     // runs with the Administrators group enabled
  bool exited = false;
  int exitCode = 0;

  virtual ~Process() = default;
};

// The simulated process of the calling OS thread; null on a thread that runs
// for no simulated process (a test's own thread before it attaches to one).
Process* CurrentProcess();
// Makes `p` the current process of the calling OS thread (null to detach).
void SetCurrentProcess(Process* p);

}  // namespace sim
