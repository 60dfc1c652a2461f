/*
 * Maps Windows paths onto a host folder with one subfolder per drive, and keeps beside it
 * versions, change stamps, free space and sharing modes. Calls that take a Windows path go through
 * ResolveWith, which answers from a cache or has ResolveNow parse the path and FindOnHost match
 * each name without case. Code that creates or removes names must report it through
 * NoteNamesChanged, or cached mappings go stale. Configure lays out drives and standard folders
 * before it adds the described files. Separate mutexes serve the path cache, the change stamps,
 * the share table and the remaining shared state.
 */
#include "platform/sim/Disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Process.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// The GENERIC_ALL bit sits in all three masks, so ShareTable::Share treats such an open as
// reading, writing and deleting at once.
constexpr DWORD kRead = 0x80000000u | 0x10000000u | 0x0001u | 0x0020u;   // GENERIC_READ/ALL, FILE_READ_DATA, FILE_EXECUTE
constexpr DWORD kWrite = 0x40000000u | 0x10000000u | 0x0002u | 0x0004u;  // GENERIC_WRITE/ALL, FILE_WRITE/APPEND_DATA
constexpr DWORD kDelete = 0x00010000u | 0x10000000u;                      // DELETE, GENERIC_ALL
constexpr DWORD kShareRead = 1, kShareWrite = 2, kShareDelete = 4;

bool BadNameChar(char c, bool wildcards) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 32) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '|':
      return true;
    case '?': case '*':
      return !wildcards;
    default:
      return false;
  }
}

std::string Unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n') { r += '\n'; ++i; continue; }
      if (n == 'r') { r += '\r'; ++i; continue; }
      if (n == 't') { r += '\t'; ++i; continue; }
      if (n == '\\') { r += '\\'; ++i; continue; }
    }
    r += s[i];
  }
  return r;
}

}  // namespace

namespace {
// One flag per thread, each starting with redirection on, so switching it off in one thread leaves
// path lookups in the others unchanged.
thread_local bool t_wow64Redirection = true;
}

void Disk::SetWow64Redirection(bool on) { t_wow64Redirection = on; }
bool Disk::Wow64Redirection() { return t_wow64Redirection; }

Disk::Disk(Machine& m) : machine_(m), drivesRoot_((fs::path(m.folder()) / "disk").string()) {}

Disk::~Disk() {
  if (disksFd_ >= 0) ::close(disksFd_);
}

void Disk::Configure(const Description& d) {
  if (const Section* s = d.First("disk")) {
    drivesText_ = Upper(s->Get("drives", drivesText_));
    if (s->Has("free")) free_ = std::strtoull(s->Get("free").c_str(), nullptr, 10);
  }
  bool any = false;
  for (char c : drivesText_)
    if (c >= 'A' && c <= 'Z') {
      std::error_code ec;
      fs::create_directories(fs::path(drivesRoot_) / std::string(1, c), ec);
      any = true;
    }
  if (!any) drivesText_ = "C";
  // Opened after the loop that creates the drive folders, and not again once it is open, so a
  // second Configure keeps the descriptor. ExactPathExists looks names up relative to it.
  if (disksFd_ < 0) disksFd_ = ::open(drivesRoot_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  Os& os = machine_.Get<Os>();
  for (const std::string& f : {os.SystemFolder(), os.ProgramFilesFolder() + "\\Korvel", os.CommonAppDataFolder()})
    MakeDirectories(f);
  for (const auto& u : os.Users())
    for (const std::string& f : {os.LocalAppDataFolder(u.name), os.AppDataFolder(u.name),
                                 os.DocumentsFolder(u.name), os.TempFolder(u.name)})
      MakeDirectories(f);
  ConfigureRights();
  {
    std::ifstream in(fs::path(machine_.folder()) / "versions.txt");
    std::string line;
    while (std::getline(in, line)) {
      // host path, version, and the copyright when the resource has one
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const size_t second = line.find('\t', tab + 1);
      const std::string host = line.substr(0, tab);
      // Stops before the second tab: with tabs at 10 and 14 the version is the 3 characters from
      // 11.
      versions_[host] = line.substr(tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1);
      if (second != std::string::npos) copyrights_[host] = line.substr(second + 1);
    }
  }
  for (const Section* s : d.All("file")) {
    std::string path = s->Get("path");
    if (path.empty()) continue;
    // A version already on record wins over the described one. With no content key an empty file
    // is written first; with one, the version is recorded under the host path before the content
    // follows below.
    if (s->Has("version") && (!Exists(path) || FileVersion(HostPath(path)).empty())) {
      if (!Exists(path) && !s->Has("text") && !s->Has("hex") && !s->Has("host")) WriteFile(path, "");
      SetFileVersion(path, s->Get("version"), s->Get("copyright"));
    }
    // A file already on the disk keeps its bytes; only its read-only state and time are set again.
    if (Exists(path)) {
      if (s->Has("readonly")) SetReadOnly(path, s->Get("readonly") == "1");
      if (s->Has("written")) SetWriteTime(path, s->GetInt("written", 0));
      continue;
    }
    if (s->Has("text")) {
      WriteFile(path, Unescape(s->Get("text")));
    } else if (s->Has("hex")) {
      std::string bytes, hex = s->Get("hex");
      int hi = -1;
      for (char c : hex) {
        int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        // hi holds the first digit of a pair, or -1 between pairs, so "4D 5A" gives 4 * 16 + 13 =
        // 77 and then 90. A last unpaired digit is dropped.
        if (hi < 0) hi = v; else { bytes += static_cast<char>(hi * 16 + v); hi = -1; }
      }
      WriteFile(path, bytes);
    } else if (s->Has("host")) {
      std::ifstream in(s->Get("host"), std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "disk: host file '%s' for %s cannot be read\n", s->Get("host").c_str(), path.c_str());
        continue;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      WriteFile(path, ss.str());
    } else {
      WriteFile(path, "");
    }
    // Comes after the content, because writing that would move the time.
    if (s->Has("written")) SetWriteTime(path, s->GetInt("written", 0));
    if (s->Has("readonly")) SetReadOnly(path, s->Get("readonly") == "1");
  }
}

bool Disk::SetWriteTime(const std::string& winPath, int64_t unixSeconds) {
  const std::string host = HostPath(winPath);
  if (host.empty() || !Exists(winPath)) return false;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, host.c_str(), times, 0) == 0;
}

size_t Disk::TakeSpace(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!free_) return bytes;
  // A short grant is possible: with 10 free and 25 asked, 10 are taken and 0 remain.
  size_t taken = static_cast<size_t>(std::min<uint64_t>(*free_, bytes));
  *free_ -= taken;
  return taken;
}

void Disk::SetFreeSpace(std::optional<uint64_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_ = bytes;
}

std::optional<uint64_t> Disk::FreeSpace() {
  std::lock_guard<std::mutex> lock(mutex_);
  return free_;
}

bool Disk::SetReadOnly(const std::string& winPath, bool readOnly) {
  std::string host = HostPath(winPath);
  std::error_code ec;
  if (host.empty() || !fs::exists(host, ec)) return false;
  // Read-only is modelled by the host's write bits: setting it takes them from owner, group and
  // others, and clearing it gives them to all three.
  fs::permissions(host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  readOnly ? fs::perm_options::remove : fs::perm_options::add, ec);
  return !ec;
}

void Disk::NoteChange(const std::string& hostPath, bool names) {
  if (names) NoteNamesChanged(hostPath);
  std::lock_guard<std::mutex> lock(changesMutex_);
  if (auto it = changes_.find(std::string_view(hostPath)); it != changes_.end())
    it->second = nextStamp_++;
  else
    changes_.emplace(hostPath, nextStamp_++);
}

void Disk::NoteNamesChanged() {
  std::lock_guard<std::mutex> lock(mapMutex_);
  // Raising namesNoted_ moves NamesGeneration, so the next ResolveWith empties the whole cache;
  // the overload that takes a path drops only the entries it touches.
  ++namesNoted_;
  ++namesChanges_;
}

void Disk::NoteNamesChanged(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(mapMutex_);
  ++namesChanges_;
  // A name maps to a path whose folders are each found without case: only
  // a change at one of them (the path itself, or a folder above it) moves
  // what it maps to.
  const std::string changed = Upper(hostPath);
  // Keys are upper-cased host paths in sorted order, so those that start with the changed path lie
  // side by side from lower_bound on.
  for (auto it = resolvedByHost_.lower_bound(changed);
       it != resolvedByHost_.end() && it->first.compare(0, changed.size(), changed) == 0;) {
    // The prefix must end at a whole name: a change at /M/C/AB drops /M/C/AB and /M/C/AB/X but
    // leaves /M/C/ABC.
    if (it->first.size() == changed.size() || it->first[changed.size()] == '/') {
      // The reverse entry holds the key into resolved_, so it goes last.
      resolved_.erase(it->second);
      it = resolvedByHost_.erase(it);
    } else {
      ++it;
    }
  }
}

// Climbs from the path until something exists and returns the highest missing ancestor, or an
// empty string when the path itself exists. If /d/C exists, /d/C/a/b gives /d/C/a. One
// NoteNamesChanged on that result covers the whole chain that create_directories makes beneath it.
std::string Disk::FirstMissing(const std::string& hostPath) {
  std::string missing;
  struct stat st;
  for (std::string at = hostPath; !at.empty() && ::lstat(at.c_str(), &st) != 0;) {
    const size_t slash = at.find_last_of('/');
    if (slash == std::string::npos) {
      missing = std::move(at);
      break;
    }
    missing = at;
    // Keeps "/" rather than an empty string at the top; the equality test then ends the loop if
    // even that cannot be examined.
    at.resize(slash == 0 ? 1 : slash);
    if (at == missing) break;
  }
  return missing;
}

// Includes the share table's number, so a change of it outdates the cache without a
// NoteNamesChanged call.
uint64_t Disk::NamesGeneration() const { return namesNoted_ + shares_->DeletedOnClose(); }

uint64_t Disk::ChangeStamp(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(changesMutex_);
  auto it = changes_.find(std::string_view(hostPath));
  return it == changes_.end() ? 0 : it->second;
}

void Disk::SetFileVersion(const std::string& winPath, const std::string& version, const std::string& copyright) {
  std::string host = HostPath(winPath);
  if (host.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (version.empty())
    versions_.erase(host);
  else
    versions_[host] = version;
  // One line of versions.txt each: no line breaks or tabs in the string.
  std::string text;
  for (char c : copyright) text += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  if (version.empty() || text.empty())
    copyrights_.erase(host);
  else
    copyrights_[host] = text;
  SaveVersions();
}

std::string Disk::FileCopyright(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = copyrights_.find(hostPath);
  return it == copyrights_.end() ? std::string() : it->second;
}

std::string Disk::FileVersion(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = versions_.find(hostPath);
  return it == versions_.end() ? std::string() : it->second;
}

void Disk::SaveVersions() {
  // Replaced whole, as the registry's file is: a write that fails leaves the
  // versions kept before.
  std::string text;
  for (const auto& [host, version] : versions_) {
    (text += host) += '\t';
    text += version;
    auto c = copyrights_.find(host);
    if (c != copyrights_.end()) (text += '\t') += c->second;
    text += '\n';
  }
  machine_.ReplaceStateFile("versions.txt", text);
}

// The view leads into the process's own strings or into *kept, so it is good only while those stay
// alive and unchanged. A process without a directory set starts in its executable's folder.
std::string_view Disk::CurrentDirectoryView(std::string* kept) {
  if (Process* p = CurrentProcess()) {
    if (!p->currentDirectory.empty()) return p->currentDirectory;
    const std::string_view exe = p->exePath;
    size_t slash = exe.find_last_of('\\');
    // The slash at index 2 belongs to the root and is kept: "C:\a.exe" gives "C:\", while
    // "C:\App\a.exe" gives "C:\App".
    if (slash != std::string::npos) return slash == 2 ? exe.substr(0, 3) : exe.substr(0, slash);
  }
  // Copied under the lock, as SetCurrentDirectory in another thread could change the shared string
  // beneath a view of it.
  std::lock_guard<std::mutex> lock(mutex_);
  *kept = currentDirectory_;
  return *kept;
}

std::string Disk::CurrentDirectory() {
  std::string kept;
  return std::string(CurrentDirectoryView(&kept));
}

void Disk::SetCurrentDirectory(const std::string& fullPath) {
  if (Process* p = CurrentProcess()) {
    p->currentDirectory = fullPath;
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  currentDirectory_ = fullPath;
}

// Tests the spelling as given with a single openat2 call below disksFd_, asking for neither read
// nor write access. False proves nothing about the file: it also covers a kernel without that
// call, and FindOnHost then walks the names.
bool Disk::ExactPathExists(char drive, const std::vector<std::string>& names) {
  if (disksFd_ < 0) return false;
  std::string relative(1, drive);
  for (const auto& n : names) relative += "/" + n;
  open_how how = {};
  how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  const long fd = ::syscall(SYS_openat2, disksFd_, relative.c_str(), &how, sizeof how);
  if (fd < 0) return false;
  ::close(static_cast<int>(fd));
  return true;
}

std::string Disk::FindOnHost(char drive, const std::vector<std::string>& names, bool* ok) {
  *ok = true;
  std::string cur = drivesRoot_;
  (cur += '/') += drive;
  if (ExactPathExists(drive, names)) {
    for (const auto& n : names) (cur += '/') += n;
    return cur;
  }
  // Once a name is missing, the rest are appended as given without touching the host. Callers
  // thereby get a usable path for files they are about to create.
  bool exists = true;
  for (const auto& n : names) {
    std::string chosen = n;
    bool link = false;
    if (exists) {
      // A name as written is what callers almost always give: one lstat
      // finds it. Only a name in another case needs the folder read.
      struct stat st;
      if (::lstat((cur + '/' + n).c_str(), &st) == 0) {
        link = S_ISLNK(st.st_mode);
      } else {
        // When host names differ only in case, the exact spelling has already won; otherwise the
        // first one readdir returns is taken.
        bool found = false;
        if (DIR* dir = ::opendir(cur.c_str())) {
          while (const dirent* e = ::readdir(dir)) {
            const std::string_view name(e->d_name);
            if (name != "." && name != ".." && EqualNoCase(name, n)) {
              chosen = name;
              found = true;
              break;
            }
          }
          ::closedir(dir);
        }
        exists = found;
        if (found) link = ::lstat((cur + '/' + chosen).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      }
    }
    (cur += '/') += chosen;
    // Nothing the simulation writes is a link; one found on the host folder
    // could lead outside it, so it is not followed.
    if (link) *ok = false;
  }
  return cur;
}

template <class Take>
DWORD Disk::ResolveWith(std::string_view input, bool wildcards, bool redirect, const Take& take) {
  std::string kept;
  const std::string_view cwd = CurrentDirectoryView(&kept);
  const bool redirected = redirect && t_wow64Redirection;
  // Both settings can change the answer, so they are part of the key: 1 for wildcards, 2 for
  // redirection, 3 for both.
  const char flags = static_cast<char>((wildcards ? 1 : 0) | (redirected ? 2 : 0));
  uint64_t generation = 0;
  uint64_t changes = 0;
  {
    std::lock_guard<std::mutex> lock(mapMutex_);
    generation = NamesGeneration();
    // Two reasons to start over: a new generation, or 4096 entries, which bounds the cache's size.
    if (resolvedGeneration_ != generation || resolved_.size() >= 4096) {
      resolved_.clear();
      resolvedByHost_.clear();
      resolvedGeneration_ = generation;
    }
    if (auto it = resolved_.find(ResolveKeyView{input, cwd, flags}); it != resolved_.end()) {
      // take runs with mapMutex_ held, so it must not call back into path resolution.
      take(it->second);
      return ERROR_SUCCESS;
    }
    // Remembered so that a name change during the unlocked folder walk below can be noticed.
    changes = namesChanges_;
  }
  ResolveKey key{std::string(input), std::string(cwd), flags};
  Path out;
  const DWORD error = ResolveNow(key.path, key.cwd, &out, wildcards, redirected);
  if (error != ERROR_SUCCESS) return error;
  take(out);
  std::lock_guard<std::mutex> lock(mapMutex_);
  // A name that changed while the folders were read makes the answer stale.
  if (generation == NamesGeneration() && resolvedGeneration_ == generation && changes == namesChanges_) {
    // The host text is taken before out is moved. The reverse entry is added only with a new cache
    // entry, so when another thread stored the same key first, no duplicate appears.
    std::string host = Upper(out.host);
    if (resolved_.emplace(key, std::move(out)).second) resolvedByHost_.emplace(std::move(host), std::move(key));
  }
  return ERROR_SUCCESS;
}

DWORD Disk::Resolve(std::string_view input, Path* out, bool wildcards, bool redirect) {
  return ResolveWith(input, wildcards, redirect, [out](const Path& p) { *out = p; });
}

DWORD Disk::ResolveHost(std::string_view input, std::string* host) {
  return ResolveWith(input, false, true, [host](const Path& p) { *host = p.host; });
}

DWORD Disk::ResolveNow(const std::string& input, const std::string& cwd, Path* out, bool wildcards, bool redirect) {
  std::string p = input;
  std::replace(p.begin(), p.end(), '/', '\\');
  if (p.rfind("\\\\?\\", 0) == 0) {
    p = p.substr(4);
    if (p.rfind("UNC\\", 0) == 0) return ERROR_BAD_NETPATH;
  } else if (p.rfind("\\\\.\\", 0) == 0) {
    return ERROR_INVALID_NAME;
  } else if (p.rfind("\\\\", 0) == 0) {
    return ERROR_BAD_NETPATH;
  }
  if (p.empty()) return ERROR_PATH_NOT_FOUND;

  char cwdDrive = cwd.size() >= 2 && cwd[1] == ':' ? FoldCase(cwd[0]) : 'C';
  std::vector<std::string> names;
  // The current directory is a full path such as "C:\Program Files\Korvel".
  auto addRelative = [&](const std::string& base) {
    std::string name;
    // Starts past the "C:" and runs one step beyond the end so the last name is stored as well.
    for (size_t i = 2; i <= base.size(); ++i) {
      if (i == base.size() || base[i] == '\\') {
        if (!name.empty()) names.push_back(name);
        name.clear();
      } else {
        name += base[i];
      }
    }
  };
  char drive = cwdDrive;
  std::string rest = p;
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
    drive = FoldCase(p[0]);
    rest = p.substr(2);
    // With C:\App current, "C:x" means C:\App\x, but "D:x" starts at the root of D, as only one
    // current directory is known here.
    if ((rest.empty() || rest[0] != '\\') && drive == cwdDrive) addRelative(cwd);
  } else if (p[0] != '\\') {
    addRelative(cwd);
  }
  if (drivesText_.find(drive) == std::string::npos) return ERROR_PATH_NOT_FOUND;

  out->trailingSeparator = !rest.empty() && rest.back() == '\\';
  std::string leaf;
  std::string cur;
  auto flush = [&]() -> DWORD {
    if (cur.empty()) return ERROR_SUCCESS;
    std::string name = cur;
    cur.clear();
    if (name == ".") return ERROR_SUCCESS;
    // Must precede the stripping of trailing dots, which would turn ".." into nothing. At the root
    // there is nothing to pop and the path stays there.
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      return ERROR_SUCCESS;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    // Trailing dots and spaces are gone by now, so "a.txt. " has become "a.txt" and a name such as
    // "..." vanishes.
    if (name.empty()) return ERROR_SUCCESS;
    names.push_back(name);
    return ERROR_SUCCESS;
  };
  std::vector<std::string> raw;
  for (char c : rest) {
    if (c == '\\') {
      if (!cur.empty()) raw.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) raw.push_back(cur);
  cur.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    bool last = i + 1 == raw.size();
    for (char c : raw[i])
      if (BadNameChar(c, wildcards && last)) return ERROR_INVALID_NAME;
    cur = raw[i];
    flush();
  }
  // Kept as typed, before trimming: "C:\a\b." has the leaf "b." though win ends in "b".
  leaf = raw.empty() ? "" : raw.back();

  std::string win(1, drive);
  win += ":\\";
  for (size_t i = 0; i < names.size(); ++i) win += (i ? "\\" : "") + names[i];
  // MAX_PATH is 260 and counts the terminating null, so 259 characters are the longest accepted.
  if (win.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  // Redirection edits this copy alone: C:\Windows\System32\a.dll keeps that spelling in win while
  // the host lookup goes to SysWOW64.
  std::vector<std::string> hostNames = names;
  Os& os = machine_.Get<Os>();
  if (redirect && os.wow64 && drive == 'C' && hostNames.size() >= 2 &&
      EqualNoCase(hostNames[0], os.WindowsFolder().substr(3)) && EqualNoCase(hostNames[1], "system32")) {
    // Windows exempts these folders from redirection too; "drivers" qualifies only with "etc"
    // below it.
    bool exempt = hostNames.size() >= 3 && (EqualNoCase(hostNames[2], "catroot") ||
                                            EqualNoCase(hostNames[2], "catroot2") ||
                                            EqualNoCase(hostNames[2], "LogFiles") || EqualNoCase(hostNames[2], "spool") ||
                                            (hostNames.size() >= 4 && EqualNoCase(hostNames[2], "drivers") &&
                                             EqualNoCase(hostNames[3], "etc")));
    if (!exempt) hostNames[1] = "SysWOW64";
  }
  bool ok = true;
  out->host = FindOnHost(drive, hostNames, &ok);
  if (!ok) return ERROR_ACCESS_DENIED;
  out->win = win;
  out->root = names.empty();
  out->leaf = leaf;
  return ERROR_SUCCESS;
}

bool Disk::MakeDirectories(const std::string& winPath) {
  Path p;
  if (Resolve(winPath, &p, false, false)) return false;
  std::error_code ec;
  // Must be asked before the folders are made, as afterwards nothing is missing.
  const std::string made = FirstMissing(p.host);
  fs::create_directories(p.host, ec);
  if (!made.empty()) NoteNamesChanged(made);
  return fs::is_directory(p.host, ec);
}

bool Disk::WriteFile(const std::string& winPath, const std::string& bytes) {
  Path p;
  if (Resolve(winPath, &p, false, false) || p.root) return false;
  const size_t slash = p.host.rfind('/');
  const std::string folder = p.host.substr(0, slash == std::string::npos ? 0 : slash);
  const std::string made = FirstMissing(folder);
  if (!made.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    NoteNamesChanged(made);
    // Resolve again: the folders may now exist under another case.
    if (Resolve(winPath, &p, false, false)) return false;
  }
  struct stat st;
  const bool existed = ::lstat(p.host.c_str(), &st) == 0;
  // An overwrite keeps the cached mapping. A new file drops it here and again after the write,
  // because a lookup of X.TXT in between may have cached that spelling although the file is
  // created as x.txt.
  NoteChange(p.host, !existed);
  const bool written = WriteHostFile(p.host, bytes);
  if (!existed) NoteNamesChanged(p.host);
  return written;
}

std::optional<std::string> Disk::ReadFile(const std::string& winPath) {
  Path p;
  if (Resolve(winPath, &p, false, false)) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(p.host, ec)) return std::nullopt;
  std::ifstream f(p.host, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool Disk::Exists(const std::string& winPath) {
  Path p;
  std::error_code ec;
  return !Resolve(winPath, &p, false, false) && fs::exists(p.host, ec);
}

bool Disk::IsDirectory(const std::string& winPath) {
  Path p;
  std::error_code ec;
  return !Resolve(winPath, &p, false, false) && fs::is_directory(p.host, ec);
}

bool Disk::Remove(const std::string& winPath) {
  Path p;
  if (Resolve(winPath, &p, false, false) || p.root) return false;
  std::error_code ec;
  NoteChange(p.host);
  NoteRemoved(p.host);
  // Takes a folder with all it holds; a path with nothing there removes 0 entries and gives false.
  const bool removed = fs::remove_all(p.host, ec) > 0;
  NoteNamesChanged(p.host);
  return removed;
}

std::string Disk::HostPath(const std::string& winPath) {
  Path p;
  return Resolve(winPath, &p, false, false) ? std::string() : p.host;
}

std::vector<std::string> Disk::List(const std::string& winFolder) {
  std::vector<std::string> r;
  Path p;
  if (Resolve(winFolder, &p, false, false)) return r;
  if (DIR* dir = ::opendir(p.host.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string_view name(e->d_name);
      if (name != "." && name != "..") r.emplace_back(name);
    }
    ::closedir(dir);
  }
  std::sort(r.begin(), r.end());
  return r;
}

DWORD Disk::ShareTable::Share(const std::string& host, DWORD access, DWORD share, uint64_t* id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string key = Upper(host);
  auto& list = opens_[key];
  // Compatibility is tested both ways: what the new open wants against what earlier ones share,
  // then what they hold against what it shares. A reader that shares only reading blocks a later
  // writer even if that writer shares everything. A refusal records nothing.
  for (const Open& o : list) {
    if ((access & kRead) && !(o.share & kShareRead)) return ERROR_SHARING_VIOLATION;
    if ((access & kWrite) && !(o.share & kShareWrite)) return ERROR_SHARING_VIOLATION;
    if ((access & kDelete) && !(o.share & kShareDelete)) return ERROR_SHARING_VIOLATION;
    if ((o.access & kRead) && !(share & kShareRead)) return ERROR_SHARING_VIOLATION;
    if ((o.access & kWrite) && !(share & kShareWrite)) return ERROR_SHARING_VIOLATION;
    if ((o.access & kDelete) && !(share & kShareDelete)) return ERROR_SHARING_VIOLATION;
  }
  *id = next_++;
  list.push_back(Open{*id, access, share});
  return ERROR_SUCCESS;
}

void Disk::ShareTable::Unshare(const std::string& host, uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opens_.find(Upper(host));
  if (it == opens_.end()) return;
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Open& o) { return o.id == id; }), list.end());
  if (list.empty()) opens_.erase(it);
}

bool Disk::ShareTable::LockedAgainstDelete(const std::string& host) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = opens_.find(Upper(host));
  if (it == opens_.end()) return false;
  // One open without delete sharing is enough; a file nobody has open is not locked.
  for (const Open& o : it->second)
    if (!(o.share & kShareDelete)) return true;
  return false;
}

}  // namespace sim
