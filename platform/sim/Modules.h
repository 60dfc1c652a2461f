// Modules a program loads at run time: stand-ins for outside DLLs registered
// by the simulation with a table of exports, and real shared libraries of
// the host (the WAPI library) loaded with dlopen.
//
// A stand-in is found only by a name or path that resolves to its registered
// location, so that "load it from the executable's folder" and "it is
// missing" behave as on Windows. A real library is loaded when the path names
// a Windows path mapped to a host file ([module] path=C:\...\Pellam.dll
// host=/abs/libPellam.so, or MapHostLibrary) or a file on the machine's disk
// that is a shared library. [module] missing=<name> keeps a stand-in of that
// name from being registered (an outside DLL that is not installed).
//
// Loaded modules and their reference counts belong to the calling simulated
// process. kernel32.dll is loaded in every process. Each process has its own
// instance of a real library, with its own globals, as each has its own
// address space on Windows: while one process holds a library, another loads
// a private copy of the host file (kept in the machine's folder until that
// process frees it). A process that ends frees what it still holds, and
// each library hears of it (DLL_PROCESS_DETACH with a non-null third
// argument).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

class Os;

// One export of a stand-in: its name, its address and the type it was
// defined with, so that a test can hold every export to the prototype the
// programs call it through (a call through another type is undefined).
struct Export {
  template <class R, class... A>
  Export(std::string n, R (*fn)(A...))
      : name(std::move(n)), address(reinterpret_cast<void*>(fn)), type(&typeid(R (*)(A...))) {}
  std::string name;
  void* address;
  const std::type_info* type;
};
using Exports = std::vector<Export>;

// The module handle of a program's own executable (GetModuleHandleA(NULL)).
inline HMODULE ProgramModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000)); }

// kernel32's exports that are reached only through GetProcAddress (defined
// with the OS functions).
Exports Kernel32Exports(const Os& os);

class Modules : public Component {
 public:
  explicit Modules(Machine& m);
  ~Modules() override;
  void Configure(const Description& d) override;

  // `winPath` is where the DLL is installed, e.g.
  // "C:\Windows\system32\KvEncrypt.dll"; exports are looked up by exact name,
  // and an export named "#N" answers GetProcAddress by ordinal N (list an
  // export twice to offer both).
  void RegisterStandIn(const std::string& winPath, Exports exports);
  // Forgets a stand-in (given by file name or path): later loads fail.
  void RemoveStandIn(const std::string& nameOrPath);
  void MapHostLibrary(const std::string& winPath, const std::string& hostPath);

  // ---- For the Win32-shaped functions.
  HMODULE Load(const std::string& name, bool asData, DWORD* error);
  bool Free(HMODULE h);
  void* Proc(HMODULE h, const std::string& name, DWORD* error);
  bool PathOf(HMODULE h, std::string* winPath);
  HMODULE Find(const std::string& name);  // loaded in the calling process, null when not
  // Drops what a process still holds (its end).
  void ReleaseProcess(uint32_t processId);

  // ---- For tests: the exports of the stand-in registered at `winPath`
  // (empty when there is none).
  Exports StandInExports(const std::string& winPath);

  // ---- For tests: real loads done (stand-in or dlopen) by Windows path, and
  // the calling process's reference count of a module (0 when not loaded).
  std::vector<std::string> LoadLog();
  int RefCount(const std::string& nameOrPath);

 private:
  struct Module {
    std::string winPath;
    bool real = false;
    void* dl = nullptr;
    Exports exports;
    bool asData = false;
    bool permanent = false;
    std::string hostPath;  // the host file of a real library
    std::string copyPath;  // the private copy loaded in its place, when one was needed
  };
  struct Key {
    uint32_t process;
    uintptr_t handle;
    bool operator<(const Key& o) const { return process < o.process || (process == o.process && handle < o.handle); }
  };
  uintptr_t HandleFor(const std::string& winPath);
  HMODULE LoadAt(const std::string& winPath, bool asData, DWORD* error, bool* found);
  uint32_t Pid() const;
  void Unload(Module& m, bool processEnds);
  // A real library that another process has loaded from its host file.
  bool HeldElsewhere(const std::string& hostPath);
  // A copy of the host file in the machine's folder, for the calling process
  // (empty when it cannot be made).
  std::string PrivateCopy(const std::string& hostPath);
  void RemoveCopy(Module& m);

  Machine& machine_;
  std::recursive_mutex mutex_;
  struct StandIn {
    std::string winPath;  // as registered
    Exports exports;
  };
  std::map<std::string, StandIn> standIns_;          // upper-cased Windows path -> stand-in
  std::map<std::string, std::pair<std::string, std::string>> hostLibraries_;  // -> Windows path, host path
  std::set<std::string> missing_;                    // upper-cased file names
  std::map<std::string, uintptr_t> handles_;         // upper-cased Windows path -> handle value
  uintptr_t nextHandle_ = 0x10000000;
  std::map<Key, std::pair<Module, int>> loaded_;     // per process: module and references
  std::vector<std::string> loadLog_;
  std::shared_ptr<Modules*> alive_ = std::make_shared<Modules*>(this);
};

}  // namespace sim
