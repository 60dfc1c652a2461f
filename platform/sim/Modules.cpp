#include "platform/sim/Modules.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sim/Disk.h"
#include "platform/sim/FileMappings.h"
#include "platform/sim/Kernel.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Process.h"

namespace sim {

namespace {

constexpr DWORD kProcessAttach = 1;
constexpr DWORD kProcessDetach = 0;
// The entry point's third argument at a detach: null for FreeLibrary,
// non-null when the process ends.
LPVOID const kProcessEnds = reinterpret_cast<LPVOID>(1);
typedef BOOL (*DllMainProc)(HINSTANCE, DWORD, LPVOID);

std::string BaseName(const std::string& path) {
  size_t s = path.find_last_of("\\/");
  return s == std::string::npos ? path : path.substr(s + 1);
}

}  // namespace

Modules::Modules(Machine& m) : machine_(m) {
  // What a library's entry point uses outlives the modules (reverse order of
  // creation), so it may still run when the machine goes.
  m.Get<Kernel>();
  m.Get<FileMappings>();
  // The listener holds only a weak reference, so a process that ends after this object is gone
  // finds nothing to lock and is ignored.
  m.Get<Kernel>().AddProcessEndListener([alive = std::weak_ptr<Modules*>(alive_)](DWORD processId) {
    if (auto self = alive.lock()) (*self)->ReleaseProcess(processId);
  });
}

Modules::~Modules() {
  // Dropped before the loop: a process end reported while entry points run must not reach
  // ReleaseProcess, which would erase from loaded_ during the walk.
  alive_.reset();
  // Libraries still loaded hear that their process goes; their code stays
  // mapped, as a thread of theirs may still be winding down.
  for (auto& [key, entry] : loaded_) {
    Module& m = entry.first;
    if (m.real && m.dl && !m.asData)
      if (auto main = reinterpret_cast<DllMainProc>(dlsym(m.dl, "DllMain")))
        main(reinterpret_cast<HINSTANCE>(key.handle), kProcessDetach, kProcessEnds);
  }
}

void Modules::Configure(const Description& d) {
  for (const Section* s : d.All("module")) {
    if (s->Has("missing")) missing_.insert(Upper(s->Get("missing")));
    if (s->Has("path") && s->Has("host")) MapHostLibrary(s->Get("path"), s->Get("host"));
  }
  // Registered after the sections are read, so that one naming kernel32.dll as missing holds back
  // its exports too.
  Os& os = machine_.Get<Os>();
  RegisterStandIn(os.SystemFolder() + "\\kernel32.dll", Kernel32Exports(os));
}

// The missing list is matched by file name alone, whatever the folder. Registering a path again
// replaces its table, but libraries already loaded keep the exports they were given.
void Modules::RegisterStandIn(const std::string& winPath, Exports exports) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (missing_.count(Upper(BaseName(winPath)))) return;
  standIns_[Upper(winPath)] = StandIn{winPath, std::move(exports)};
}

Exports Modules::StandInExports(const std::string& winPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = standIns_.find(Upper(winPath));
  return it == standIns_.end() ? Exports{} : it->second.exports;
}

void Modules::RemoveStandIn(const std::string& nameOrPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string key = Upper(nameOrPath);
  for (auto it = standIns_.begin(); it != standIns_.end();) {
    if (it->first == key || Upper(BaseName(it->first)) == key)
      it = standIns_.erase(it);
    else
      ++it;
  }
}

void Modules::MapHostLibrary(const std::string& winPath, const std::string& hostPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  hostLibraries_[Upper(winPath)] = {winPath, hostPath};
}

// Outside a process the id is 0, and loads made there are kept and counted under that id.
uint32_t Modules::Pid() const {
  Process* p = CurrentProcess();
  return p ? p->id : 0;
}

// A handle belongs to a path, not to a load: it is given out at the first request, even if the
// load then fails, and stays the same for later loads and other processes. That is why loaded_
// needs the process id in its key as well.
uintptr_t Modules::HandleFor(const std::string& winPath) {
  std::string key = Upper(winPath);
  auto it = handles_.find(key);
  if (it != handles_.end()) return it->second;
  uintptr_t h = nextHandle_;
  nextHandle_ += 0x10000;
  handles_[key] = h;
  return h;
}

// Null with *found false means nothing is there and the search may go on. Null with *found true
// means the library exists but failed to load, with the reason in *error.
HMODULE Modules::LoadAt(const std::string& winPath, bool asData, DWORD* error, bool* found) {
  *found = false;
  std::string key = Upper(winPath);
  uintptr_t h = HandleFor(winPath);
  Os& os = machine_.Get<Os>();
  if (key == Upper(os.SystemFolder() + "\\kernel32.dll")) {
    *found = true;
    return reinterpret_cast<HMODULE>(h);
  }
  auto it = loaded_.find(Key{Pid(), h});
  if (it != loaded_.end()) {
    *found = true;
    ++it->second.second;
    return reinterpret_cast<HMODULE>(h);
  }
  Module m;
  m.winPath = winPath;
  m.asData = asData;
  std::string host;
  auto stand = standIns_.find(key);
  if (stand != standIns_.end()) {
    m.exports = stand->second.exports;
    m.winPath = stand->second.winPath;
  } else {
    auto mapped = hostLibraries_.find(key);
    if (mapped != hostLibraries_.end()) {
      m.winPath = mapped->second.first;
      host = mapped->second.second;
    } else {
      Disk& disk = machine_.Get<Disk>();
      Disk::Path p;
      if (disk.Resolve(winPath, &p) || !disk.Exists(winPath) || disk.IsDirectory(winPath)) return nullptr;
      *found = true;
      std::ifstream f(p.host, std::ios::binary);
      // Zeroed first, so a file shorter than four bytes fails the ELF test and is reported as a
      // bad format.
      char magic[4] = {};
      f.read(magic, 4);
      if (!(magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')) {
        *error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
      }
      host = p.host;
      // The file's own name as it is on the disk.
      m.winPath = winPath.substr(0, winPath.find_last_of('\\') + 1) + BaseName(p.host);
    }
    m.real = true;
  }
  *found = true;
  if (m.real) {
    m.hostPath = host;
    std::string instance = host;
    // dlopen gives one shared instance per file, globals included, while each Windows process has
    // its own data. So if process 4 holds the original, process 8 loads a copy from its own
    // folder.
    if (HeldElsewhere(host)) {
      instance = PrivateCopy(host);
      if (instance.empty()) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
      }
      m.copyPath = instance;
    }
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // one library's symbols from satisfying another's.
    m.dl = dlopen(instance.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.dl) {
      // A library of the host that the loader refuses (a symbol the program
      // does not export) is a fault of how the program was built, not a
      // state of the machine: nothing may go on as if the library were
      // simply missing, or a test of it would pass without it.
      std::fprintf(stderr, "modules: %s (%s) does not load: %s\n", winPath.c_str(), instance.c_str(), dlerror());
      std::fflush(stderr);
      std::abort();
    }
    // A library without DllMain counts as a successful load. The entry is not in loaded_ yet, so a
    // refusal has only the dlopen and the copy to undo.
    if (!asData)
      if (auto main = reinterpret_cast<DllMainProc>(dlsym(m.dl, "DllMain")))
        if (!main(reinterpret_cast<HINSTANCE>(h), kProcessAttach, nullptr)) {
          // As on Windows, a library that refuses its load is told of the
          // unload at once, so it can undo what it had done.
          main(reinterpret_cast<HINSTANCE>(h), kProcessDetach, nullptr);
          dlclose(m.dl);
          RemoveCopy(m);
          *error = ERROR_DLL_INIT_FAILED;
          return nullptr;
        }
  }
  // Logged before the entry is moved from on the next line. Repeated loads that only raise the
  // count do not get here.
  loadLog_.push_back(m.winPath);
  loaded_[Key{Pid(), h}] = {std::move(m), 1};
  return reinterpret_cast<HMODULE>(h);
}

// *error is preset and not cleared on success, so it means something only when null is returned.
HMODULE Modules::Load(const std::string& nameIn, bool asData, DWORD* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  *error = ERROR_MOD_NOT_FOUND;
  std::string name = nameIn;
  for (char& c : name)
    if (c == '/') c = '\\';
  if (name.empty()) return nullptr;
  std::string base = BaseName(name);
  // Only the last part of the path is looked at, so a dot in a folder name does not count: "foo"
  // becomes "foo.dll", "foo." becomes "foo", and "foo.ocx" stays.
  if (!base.empty() && base.back() == '.')
    name.pop_back();  // a trailing dot: the name has no extension
  else if (base.find('.') == std::string::npos)
    name += ".dll";
  base = BaseName(name);
  bool hasPath = name.find('\\') != std::string::npos || (name.size() > 1 && name[1] == ':');

  std::vector<std::string> candidates;
  if (hasPath) {
    candidates.push_back(name);
  } else {
    // A bare name is first matched against what this process has loaded, from whatever folder,
    // before the disk is searched.
    for (auto& [key, entry] : loaded_)
      if (key.process == Pid() && EqualNoCase(BaseName(entry.first.winPath), base)) {
        ++entry.second;
        return reinterpret_cast<HMODULE>(key.handle);
      }
    // The system's safe search order: the program's folder, the system
    // folders, then the current directory.
    Os& os = machine_.Get<Os>();
    if (Process* p = CurrentProcess()) {
      size_t slash = p->exePath.find_last_of('\\');
      if (slash != std::string::npos) candidates.push_back(p->exePath.substr(0, slash + 1) + base);
    }
    candidates.push_back(os.SystemFolder() + "\\" + base);
    candidates.push_back(os.WindowsFolder() + "\\" + base);
    candidates.push_back(machine_.Get<Disk>().CurrentDirectory() + "\\" + base);
  }
  for (const auto& c : candidates) {
    Disk::Path p;
    if (DWORD e = machine_.Get<Disk>().Resolve(c, &p)) {
      // A given path is the sole candidate, so its error is final; for a bare name an unusable
      // folder is just passed over.
      if (hasPath) {
        *error = e == ERROR_FILENAME_EXCED_RANGE || e == ERROR_INVALID_NAME ? e : ERROR_MOD_NOT_FOUND;
        return nullptr;
      }
      continue;
    }
    bool found = false;
    HMODULE h = LoadAt(p.win, asData, error, &found);
    // Also stops on a failed load: a damaged file in the program's folder is not skipped in favour
    // of a good one in the system folder.
    if (found) return h;
  }
  *error = ERROR_MOD_NOT_FOUND;
  return nullptr;
}

void Modules::Unload(Module& m, bool processEnds) {
  if (m.real && m.dl) {
    if (!m.asData)
      if (auto main = reinterpret_cast<DllMainProc>(dlsym(m.dl, "DllMain")))
        main(reinterpret_cast<HINSTANCE>(HandleFor(m.winPath)), kProcessDetach, processEnds ? kProcessEnds : nullptr);
    dlclose(m.dl);
    m.dl = nullptr;
    RemoveCopy(m);
  }
}

// Holders of a private copy do not count, as the original is then still free to be opened by this
// process.
bool Modules::HeldElsewhere(const std::string& hostPath) {
  for (const auto& [key, entry] : loaded_)
    if (key.process != Pid() && entry.first.dl && entry.first.hostPath == hostPath && entry.first.copyPath.empty())
      return true;
  return false;
}

std::string Modules::PrivateCopy(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::path folder =
      std::filesystem::path(machine_.folder()) / "modules" / ("process-" + std::to_string(Pid()));
  std::filesystem::create_directories(folder, ec);
  std::filesystem::path copy = folder / std::filesystem::path(hostPath).filename();
  // Names in use are passed over: "lib.so", then "2-lib.so", then "3-lib.so". A failure to create
  // the folder shows up in the copy below, which returns an empty string.
  for (int n = 2; std::filesystem::exists(copy, ec); ++n)
    copy = folder / (std::to_string(n) + "-" + std::filesystem::path(hostPath).filename().string());
  if (!std::filesystem::copy_file(hostPath, copy, ec)) {
    std::fprintf(stderr, "modules: no private copy of %s: %s\n", hostPath.c_str(), ec.message().c_str());
    return "";
  }
  return copy.string();
}

void Modules::RemoveCopy(Module& m) {
  // An empty copyPath means the original file was opened, and that must not be deleted.
  if (m.copyPath.empty()) return;
  std::error_code ec;
  std::filesystem::remove(m.copyPath, ec);
  m.copyPath.clear();
}

// Two loads need two calls; only the one that brings the count to 0 unloads. For kernel32.dll it
// succeeds without counting, and an unknown handle gives false.
bool Modules::Free(HMODULE h) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  auto it = loaded_.find(Key{Pid(), v});
  if (it == loaded_.end()) return v == HandleFor(machine_.Get<Os>().SystemFolder() + "\\kernel32.dll");
  if (--it->second.second == 0) {
    Unload(it->second.first, false);
    loaded_.erase(it);
  }
  return true;
}

void* Modules::Proc(HMODULE h, const std::string& name, DWORD* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  const Exports* exports = nullptr;
  void* dl = nullptr;
  auto it = loaded_.find(Key{Pid(), v});
  if (it != loaded_.end()) {
    // A library loaded as data never had its entry point called, so none of its functions are
    // handed out.
    if (it->second.first.asData) {
      *error = ERROR_PROC_NOT_FOUND;
      return nullptr;
    }
    exports = &it->second.first.exports;
    dl = it->second.first.dl;
  } else {
    std::string kernel32 = Upper(machine_.Get<Os>().SystemFolder() + "\\kernel32.dll");
    auto k = handles_.find(kernel32);
    if (k == handles_.end() || k->second != v || !standIns_.count(kernel32)) {
      *error = h == ProgramModule() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND;
      return nullptr;
    }
    // Read from the registered table at each call, so a new registration of kernel32.dll takes
    // effect at once.
    exports = &standIns_[kernel32].exports;
  }
  if (dl) {
    // Names starting with '#' are not looked up in a real library and end as not found.
    if (name[0] != '#')
      if (void* p = dlsym(dl, name.c_str())) return p;
  } else {
    for (const Export& e : *exports)
      if (e.name == name) return e.address;
  }
  *error = ERROR_PROC_NOT_FOUND;
  return nullptr;
}

bool Modules::PathOf(HMODULE h, std::string* winPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  auto it = loaded_.find(Key{Pid(), v});
  if (it != loaded_.end()) {
    *winPath = it->second.first.winPath;
    return true;
  }
  std::string kernel32 = machine_.Get<Os>().SystemFolder() + "\\kernel32.dll";
  // Looked up without HandleFor, so that a mere query does not give out a handle. On failure
  // *winPath is left untouched.
  auto k = handles_.find(Upper(kernel32));
  if (k != handles_.end() && k->second == v) {
    *winPath = kernel32;
    return true;
  }
  return false;
}

// Does not raise the count. A name with a folder is compared as text with the full path, without
// asking Disk to resolve it.
HMODULE Modules::Find(const std::string& nameIn) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string name = nameIn;
  for (char& c : name)
    if (c == '/') c = '\\';
  if (BaseName(name).find('.') == std::string::npos) name += ".dll";
  bool hasPath = name.find('\\') != std::string::npos;
  for (const auto& [key, entry] : loaded_) {
    if (key.process != Pid()) continue;
    if (hasPath ? EqualNoCase(entry.first.winPath, name) : EqualNoCase(BaseName(entry.first.winPath), name))
      return reinterpret_cast<HMODULE>(key.handle);
  }
  std::string kernel32 = machine_.Get<Os>().SystemFolder() + "\\kernel32.dll";
  if (hasPath ? EqualNoCase(kernel32, name) : EqualNoCase("kernel32.dll", name))
    return reinterpret_cast<HMODULE>(HandleFor(kernel32));
  return nullptr;
}

// Use counts are ignored here: however often the process loaded a library, it is unloaded once and
// told that the process ends.
void Modules::ReleaseProcess(uint32_t processId) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto it = loaded_.begin(); it != loaded_.end();) {
    if (it->first.process == processId) {
      Unload(it->second.first, true);
      it = loaded_.erase(it);
    } else {
      ++it;
    }
  }
}

std::vector<std::string> Modules::LoadLog() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return loadLog_;
}

// Counts for the current process only. The name is taken as given, so it needs its extension;
// kernel32.dll gives 0, as it is not counted.
int Modules::RefCount(const std::string& nameOrPath) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const auto& [key, entry] : loaded_)
    if (key.process == Pid() &&
        (EqualNoCase(entry.first.winPath, nameOrPath) || EqualNoCase(BaseName(entry.first.winPath), nameOrPath)))
      return entry.second;
  return 0;
}

}  // namespace sim
