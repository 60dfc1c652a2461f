/*
 * Starts, ends and inspects simulated processes behind the Windows process functions.
 * CreateProcessA and WinExec split their command line and meet in Launch, which records the
 * attempt and then asks the kernel for a process. The other functions turn a handle or an id into
 * the kernel's process state. The current-process pseudo-handle is compared before any table
 * lookup, while other handles carry the access rights that the ending and exit-code calls check.
 */
#include "platform/win32/process.h"

#include <cstring>
#include <strings.h>

#include "platform/sim/Kernel.h"
#include "platform/sim/Launcher.h"
#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"

using sim::Kernel;
using sim::TheKernel;

namespace {

// The pseudo-handle is the value -1; functions here that take a process handle test for it first.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Accepts both slash kinds; a path ending in a slash gives an empty name.
std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TrimLeft(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Splits a command line into the program and its arguments, as the loader
// reads it: a quoted first token, or (unquoted) the text up to ".exe" when
// that is followed by a blank, else up to the first blank.
void SplitCommandLine(const std::string& line, std::string* program, std::string* args) {
  std::string s = TrimLeft(line);
  // A missing closing quote makes the whole rest the program and leaves no arguments.
  if (!s.empty() && s[0] == '"') {
    size_t close = s.find('"', 1);
    *program = s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    *args = close == std::string::npos ? "" : TrimLeft(s.substr(close + 1));
    return;
  }
  // Lowercasing keeps the length, so positions found in `lower` also hold in `s`.
  std::string lower = s;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  size_t exe = lower.find(".exe");
  // Passes over an ".exe" inside a longer name. For C:\My Files\a.exe /s the match is followed by
  // a blank, so the program keeps its inner blank and the arguments are "/s".
  while (exe != std::string::npos && exe + 4 < s.size() && s[exe + 4] != ' ' && s[exe + 4] != '\t')
    exe = lower.find(".exe", exe + 4);
  size_t end = exe != std::string::npos ? exe + 4 : s.find_first_of(" \t");
  *program = s.substr(0, end);
  *args = end == std::string::npos ? "" : TrimLeft(s.substr(end));
}

// `started` with a null process is possible: an outside program launched with makeProcess false.
struct Launched {
  bool started = false;
  std::shared_ptr<sim::ProcessState> process;
};

// Handles two kinds of target. A program known to FindProgram starts through StartProcess unless
// listed as missing; for others, Record's result decides whether the start counts, and a process
// is made only on request. The attempt is recorded even when it fails.
Launched Launch(const char* how, const std::string& verb, const std::string& path, const std::string& args,
                const std::string& directory, bool makeProcess) {
  Kernel& k = TheKernel();
  sim::Launcher& launcher = sim::TheMachine().Get<sim::Launcher>();
  sim::LaunchRecord rec;
  rec.timeMs = k.Now();
  rec.how = how;
  rec.verb = verb;
  rec.path = path;
  rec.commandLine = args;
  rec.directory = directory;
  Launched out;
  const sim::ProgramInfo* program = sim::FindProgram(path);
  int exitCode = 0;
  if (program) {
    if (launcher.IsMissing(path)) {
      launcher.Record(rec, &exitCode);
      return out;
    }
    launcher.Record(rec, &exitCode);
    sim::StartOptions options;
    options.currentDirectory = directory;
    // Only a path with a backslash is passed on as the executable path; for a bare name the option
    // keeps its default.
    if (path.find('\\') != std::string::npos) options.exePath = path;
    out.process = k.StartProcess(program->name, args, options);
    out.started = out.process != nullptr;
    if (out.process) launcher.SetLastProcessId(out.process->id);
    return out;
  }
  out.started = launcher.Record(rec, &exitCode);
  if (out.started && makeProcess) {
    std::string name = FileName(path);
    // "setup.EXE" becomes "setup"; a name that is just ".exe" is left as it is.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0) name.resize(name.size() - 4);
    sim::StartOptions options;
    options.currentDirectory = directory;
    // The exit code is captured by value because the entry function may run after this local is
    // gone.
    out.process = k.StartEntry(name, path, args, [exitCode](const std::string&) { return exitCode; }, options);
    launcher.SetLastProcessId(out.process->id);
  }
  return out;
}

}  // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID, LPCSTR currentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION info) {
  std::string program, args;
  if (applicationName && *applicationName) {
    program = applicationName;
    if (commandLine) {
      std::string first, rest;
      SplitCommandLine(commandLine, &first, &rest);
      // Callers may or may not repeat the program in the command line. With application
      // C:\a\tool.exe, "tool.exe /x" gives the arguments "/x", while "/x /y" is kept whole.
      if (strcasecmp(FileName(first).c_str(), FileName(program).c_str()) == 0)
        args = rest;
      else
        args = TrimLeft(commandLine);
    }
  } else if (commandLine && *commandLine) {
    SplitCommandLine(commandLine, &program, &args);
  }
  if (program.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Launched l = Launch("CreateProcess", "", program, args, currentDirectory ? currentDirectory : "", true);
  if (!l.started || !l.process) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Without `info` no handles are created, so the caller has none to close.
  if (info) {
    Kernel& k = TheKernel();
    info->hProcess = k.handles.Add(std::make_shared<sim::ProcessObject>(l.process));
    info->hThread = k.handles.Add(std::make_shared<sim::ThreadObject>(l.process->uiThread));
    info->dwProcessId = l.process->id;
    info->dwThreadId = l.process->uiThread->id;
  }
  return TRUE;
}

// Failure is told by the return value alone, without SetLastError here; 33 is just a value above
// the limit of 31.
UINT WinExec(LPCSTR commandLine, UINT) {
  if (!commandLine || !*commandLine) return ERROR_FILE_NOT_FOUND;
  std::string program, args;
  SplitCommandLine(commandLine, &program, &args);
  Launched l = Launch("WinExec", "", program, args, "", true);
  return l.started ? 33 : ERROR_FILE_NOT_FOUND;
}

DWORD GetCurrentProcessId() {
  sim::Process* p = sim::CurrentProcess();
  return p ? p->id : 0;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

// The pointer leads into the process's own string, not a copy, so it must not be used once that
// state is gone or the string changes.
LPSTR GetCommandLineA() {
  static char empty[] = "";
  auto p = TheKernel().SelfProcess();
  return p ? p->fullCommandLine.data() : empty;
}

void ExitProcess(UINT exitCode) {
  Kernel& k = TheKernel();
  auto p = k.SelfProcess();
  if (p) k.Terminate(p, static_cast<int>(exitCode));
  // Thrown even when there is no current process, which is how the function keeps its promise not
  // to return.
  throw sim::ProcessExit{static_cast<int>(exitCode)};
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::ProcessState> p;
  if (process == kCurrentProcess) {
    // Does not come back, so the access check below sees only handles from the table.
    ExitProcess(exitCode);
  } else if (auto o = k.handles.Get<sim::ProcessObject>(process)) {
    p = o->process;
  }
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(k.handles.Get<sim::ProcessObject>(process)->access & PROCESS_TERMINATE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  k.Terminate(p, static_cast<int>(exitCode));
  return TRUE;
}

// The pseudo-handle needs no access right; on other handles either query right is enough. A null
// exitCode is reported as an invalid handle too.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  Kernel& k = TheKernel();
  std::shared_ptr<sim::ProcessState> p;
  if (process == kCurrentProcess)
    p = k.SelfProcess();
  else if (auto o = k.handles.Get<sim::ProcessObject>(process)) {
    if (!(o->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    p = o->process;
  }
  if (!p || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Held so that `ended` and `exitCode` are read as one state. A process that ended with code 259,
  // the value of STILL_ACTIVE, looks as if it were still running.
  std::lock_guard<std::mutex> lk(k.mu);
  *exitCode = p->ended ? static_cast<DWORD>(p->exitCode) : STILL_ACTIVE;
  return TRUE;
}

// Needs no access right; an unknown handle gives 0 and sets no error here.
DWORD GetProcessId(HANDLE process) {
  if (process == kCurrentProcess) return GetCurrentProcessId();
  auto o = TheKernel().handles.Get<sim::ProcessObject>(process);
  return o ? o->process->id : 0;
}

HANDLE OpenProcess(DWORD access, BOOL, DWORD processId) {
  Kernel& k = TheKernel();
  auto p = k.FindProcess(processId);
  if (!p || p->ended) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Every right asked for must be one the caller's token has on the
  // target's: a standard user does not end an administrator's program.
  const DWORD rights = sim::ProcessRightsOn(sim::CurrentProcess(), *p);
  // Refuses when even one requested bit is not granted: asking for 0x0401 with rights 0x0400
  // leaves 0x0001. Asking for nothing is refused as well.
  if (access == 0 || (access & ~rights) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // The handle keeps the rights asked for, not all those available, and later calls check against
  // these.
  return k.handles.Add(std::make_shared<sim::ProcessObject>(p, access));
}
