// A simulated process: one program of the suite running on the machine.
//
// Every OS thread that runs on behalf of a simulated process (its UI thread,
// the worker threads it creates) has that process as its current process, so
// that calls such as GetModuleFileNameA, GetCurrentDirectoryA or a write under
// HKLM know who is asking. The process table (processes, threads, windows,
// message queues) extends this record; other components only read the fields
// below.
//
// A process also holds its programs' globals: the records behind
// AfxProcessLocal (platform/afx/ProcessLocal.h), one instance of each record
// a thread of the process used, made with the record's initial values on
// first use and destroyed with the process record. Two processes never share
// one, and a program started again begins from the initial values.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace sim {

// The describing part of a record type of AfxProcessLocal.
struct ProcessLocalType {
  int slot;                // index of the record in every process
  const char* program;     // the program whose globals it holds, e.g. "Corvina"
  void* (*make)();         // a new record with its initial values
  void (*destroy)(void*);
};

// The process-local records of one owner (a process, the machine, the host).
class ProcessLocals {
 public:
  static constexpr int kSlots = 128;
  ProcessLocals() = default;
  ~ProcessLocals();
  ProcessLocals(const ProcessLocals&) = delete;
  ProcessLocals& operator=(const ProcessLocals&) = delete;
  // The record of `type`, made on first use; safe from any thread.
  void* Get(const ProcessLocalType& type);
  // Whether any record was made here yet.
  bool Used() const { return used_.load(std::memory_order_acquire); }

 private:
  std::mutex mu_;
  std::atomic<void*> data_[kSlots] = {};
  void (*destroy_[kSlots])(void*) = {};
  std::atomic<bool> used_{false};
};

struct Process {
  uint32_t id = 0;
  std::string name;              // program name, e.g. "Corvina"
  std::string exePath;           // Windows path, e.g. "C:\Program Files\Korvel\Corvina.exe"
  std::string commandLine;       // the arguments after the program name, as given
  std::string currentDirectory;  // Windows path without trailing backslash, e.g. "C:\Program Files\Korvel"
  std::string user;              // account name of the process's user
  bool administrator = true;     // runs with the Administrators group enabled
  std::atomic<bool> exited{false};
  int exitCode = 0;

  Process();
  virtual ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // This process's record of `type` (see AfxProcessLocal), made on first use.
  void* Local(const ProcessLocalType& type);

 private:
  ProcessLocals locals_;
  uint64_t serial_ = 0;  // order of construction, for the rule of a thread of no process
  friend void* ProcessLocalOfCaller(const ProcessLocalType& type);
};

// The simulated process of the calling OS thread; null on a thread that runs
// for no simulated process (a test's own thread before it attaches to one).
Process* CurrentProcess();
// Makes `p` the current process of the calling OS thread (null to detach).
void SetCurrentProcess(Process* p);

// The calling thread's record of `type`: its current process's. A thread of
// no process (a test's own thread reading or setting state) gets the record
// of the earliest-made running process of the type's program that has used
// its globals; when there is none, the machine's own record (dropped with
// the machine); with no machine built, one record of the host.
void* ProcessLocalOfCaller(const ProcessLocalType& type);
// A slot for a new record type (at most ProcessLocals::kSlots in all).
int NewProcessLocalSlot();

}  // namespace sim
