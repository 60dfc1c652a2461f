// The disk's access rights: DACLs kept per folder or file, inheritance down
// the tree, and the access check of the platform's file functions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/sim/Disk.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/win32/errors.h"

namespace fs = std::filesystem;

namespace sim {

struct DiskAce {
  bool deny = false;
  bool objectInherit = false;     // OI
  bool containerInherit = false;  // CI
  bool noPropagate = false;       // NP
  bool inheritOnly = false;       // IO
  DWORD mask = 0;
  std::string sid;  // two-letter name
};

struct Disk::ParsedDacl {
  bool ok = false;  // a DACL this disk understands
  bool isProtected = false;
  std::vector<DiskAce> entries;
};

namespace {

constexpr DWORD kDelete = 0x00010000;
constexpr DWORD kReadControl = 0x00020000;
constexpr DWORD kWriteDac = 0x00040000;
constexpr DWORD kWriteOwner = 0x00080000;
constexpr DWORD kFileAll = 0x001F01FF;
constexpr DWORD kFileRead = 0x00120089;
constexpr DWORD kFileWrite = 0x00120116;
constexpr DWORD kFileExecute = 0x001200A0;
constexpr DWORD kAddFile = 0x0002;          // FILE_ADD_FILE on a folder
constexpr DWORD kAddSubdirectory = 0x0004;  // FILE_ADD_SUBDIRECTORY
constexpr DWORD kDeleteChild = 0x0040;      // FILE_DELETE_CHILD

// What Windows gives the common application data folder.
constexpr char kCommonAppDataRights[] =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)(A;CI;0x116;;;BU)";
// What Windows gives the program files, Windows and system folders: only
// administrators and the system change them; users (and guests, who also
// run what is installed) read and run. So no account below an
// administrator changes a program, its settings file or a system library.
constexpr char kSystemFolderRights[] =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;BG)";
// The root of the system drive: the same, except that an authenticated user
// may make a folder there, which is then the maker's.
constexpr char kSystemRootRights[] =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;BG)(A;;0x4;;;AU)"
    "(A;OICIIO;FA;;;CO)";

DWORD MapGeneric(DWORD access) {
  DWORD m = access & 0x0FFFFFFF;
  if (access & 0x80000000u) m |= kFileRead;     // GENERIC_READ
  if (access & 0x40000000u) m |= kFileWrite;    // GENERIC_WRITE
  if (access & 0x20000000u) m |= kFileExecute;  // GENERIC_EXECUTE
  if (access & 0x10000000u) m |= kFileAll;      // GENERIC_ALL
  return m & ~0x02000000u;                      // MAXIMUM_ALLOWED asks for nothing in particular
}

std::string SidName(const std::string& s) {
  static const std::pair<const char*, const char*> kForms[] = {
      {"S-1-1-0", "WD"},      {"S-1-5-7", "AN"},      {"S-1-5-11", "AU"},     {"S-1-5-18", "SY"},
      {"S-1-3-0", "CO"},      {"S-1-5-4", "IU"},      {"S-1-5-32-544", "BA"}, {"S-1-5-32-545", "BU"},
      {"S-1-5-32-546", "BG"}, {"S-1-5-32-547", "PU"}};
  for (const auto& [form, name] : kForms)
    if (s == form) return name;
  return s;
}

bool ParseRights(const std::string& text, DWORD* mask) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    char* end = nullptr;
    *mask = static_cast<DWORD>(std::strtoul(text.c_str() + 2, &end, 16));
    return end && *end == '\0' && text.size() > 2;
  }
  if (text.size() % 2 != 0) return false;
  static const std::pair<const char*, DWORD> kRights[] = {
      {"GA", kFileAll},     {"GR", kFileRead},    {"GW", kFileWrite},    {"GX", kFileExecute},
      {"FA", kFileAll},     {"FR", kFileRead},    {"FW", kFileWrite},    {"FX", kFileExecute},
      {"RC", kReadControl}, {"SD", kDelete},      {"WD", kWriteDac},     {"WO", kWriteOwner},
      {"CC", 0x0001},       {"DC", 0x0002},       {"LC", 0x0004},        {"SW", 0x0008},
      {"RP", 0x0010},       {"WP", 0x0020},       {"DT", 0x0040},        {"LO", 0x0080},
      {"CR", 0x0100}};
  *mask = 0;
  for (size_t i = 0; i < text.size(); i += 2) {
    bool known = false;
    for (const auto& [name, bits] : kRights)
      if (text.compare(i, 2, name) == 0) {
        *mask |= bits;
        known = true;
      }
    if (!known) return false;
  }
  return true;
}

// The entries of the "D:" part of `sddl`; false when it has none or one this
// disk does not understand. `isProtected`: the DACL is marked P.
bool ParseDacl(const std::string& sddl, std::vector<DiskAce>* out, bool* isProtected) {
  out->clear();
  *isProtected = false;
  size_t at = sddl.find("D:");
  if (at == std::string::npos) return false;
  size_t i = at + 2;
  while (i < sddl.size() && sddl[i] != '(' && !(i + 1 < sddl.size() && sddl[i + 1] == ':')) {
    if (sddl.compare(i, 17, "NO_ACCESS_CONTROL") == 0) {
      // A null DACL: everyone may do everything.
      DiskAce all;
      all.objectInherit = all.containerInherit = true;
      all.mask = kFileAll;
      all.sid = "WD";
      out->push_back(all);
      i += 17;
      continue;
    }
    if (sddl[i] == 'P') *isProtected = true;
    ++i;
  }
  while (i < sddl.size() && sddl[i] == '(') {
    size_t close = sddl.find(')', i);
    if (close == std::string::npos) return false;
    std::vector<std::string> f;
    std::string field;
    for (char c : sddl.substr(i + 1, close - i - 1)) {
      if (c == ';') {
        f.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    f.push_back(field);
    if (f.size() != 6 || (f[0] != "A" && f[0] != "D")) return false;
    DiskAce ace;
    ace.deny = f[0] == "D";
    for (size_t k = 0; k + 1 < f[1].size() + 1; k += 2) {
      std::string flag = f[1].substr(k, 2);
      if (flag == "OI") ace.objectInherit = true;
      else if (flag == "CI") ace.containerInherit = true;
      else if (flag == "NP") ace.noPropagate = true;
      else if (flag == "IO") ace.inheritOnly = true;
      else if (flag != "ID" && !flag.empty()) return false;
    }
    if (!ParseRights(f[2], &ace.mask)) return false;
    ace.sid = SidName(f[5]);
    out->push_back(ace);
    i = close + 1;
  }
  return true;
}

// The SIDs the caller holds (CREATOR OWNER is matched separately).
std::vector<std::string> CallerSids(const Identity& id) {
  std::vector<std::string> sids = {"WD"};
  if (id.guest) {
    sids.push_back("BG");
  } else {
    sids.insert(sids.end(), {"AU", "BU", "IU"});
  }
  if (id.enabled) sids.push_back("BA");
  if (EqualNoCase(id.user, "SYSTEM")) sids.push_back("SY");
  if (!id.sid.empty()) sids.push_back(id.sid);
  return sids;
}

bool IsDirectoryOnHost(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool Disk::EffectiveEntries(const std::string& hostPath, bool folder, const std::string& user,
                            std::vector<DiskAce>* out) {
  out->clear();
  if (rights_.empty()) return false;
  const fs::path drives = drivesRoot_;
  bool reached = false;
  fs::path at = fs::path(hostPath).lexically_normal();
  if (!at.has_filename()) at = at.parent_path();
  const std::string owner = [&] {
    auto it = rights_.find(Upper(at.string()));
    return it == rights_.end() ? std::string() : it->second.owner;
  }();
  for (int depth = 0;; ++depth) {
    auto it = rights_.find(Upper(at.string()));
    if (it != rights_.end() && !it->second.sddl.empty()) {
      if (!it->second.parsed) {
        auto parsed = std::make_shared<ParsedDacl>();
        parsed->ok = ParseDacl(it->second.sddl, &parsed->entries, &parsed->isProtected);
        it->second.parsed = std::move(parsed);
      }
      const ParsedDacl& dacl = *it->second.parsed;
      if (dacl.ok) {
        reached = true;
        for (DiskAce e : dacl.entries) {
          if (depth == 0) {
            if (e.inheritOnly) continue;
          } else {
            if (!(folder ? e.containerInherit : e.objectInherit)) continue;
            if (e.noPropagate && depth > 1) continue;
          }
          if (e.sid == "CO") {
            // Inherited, CREATOR OWNER becomes the account that made it.
            if (depth == 0 || owner.empty() || !EqualNoCase(owner, user)) continue;
            e.sid = "WD";
          }
          out->push_back(e);
        }
        if (dacl.isProtected) break;
      }
    }
    if (at == drives || !at.has_parent_path() || at.parent_path() == at || at.parent_path() == drives) break;
    at = at.parent_path();
  }
  return reached;
}

DWORD Disk::CheckAccess(const std::string& hostPath, DWORD access) {
  const DWORD wanted = MapGeneric(access);
  if (wanted == 0) return ERROR_SUCCESS;
  const bool folder = IsDirectoryOnHost(hostPath);
  const Os& os = machine_.Get<Os>();
  Identity id = os.Current(false);
  // Everything the answer depends on besides rights_ itself (an account's
  // SID follows from its name).
  std::string key;
  key.reserve(hostPath.size() + id.user.size() + 16);
  key += hostPath;
  for (char& c : key) c = FoldCase(c);
  key += '\0';
  key += folder ? 'F' : 'f';
  key += id.guest ? 'G' : 'g';
  key += id.enabled ? 'E' : 'e';
  key += std::to_string(wanted);
  key += '\0';
  key += id.user;
  std::lock_guard<std::mutex> lock(rightsMutex_);
  if (auto it = decisions_.find(key); it != decisions_.end()) return it->second;
  id.sid = os.SidOf(id.user);
  const DWORD decision = Decide(hostPath, folder, id, wanted);
  if (decisions_.size() >= kMaxDecisions) decisions_.clear();
  decisions_.emplace(std::move(key), decision);
  return decision;
}

DWORD Disk::Decide(const std::string& hostPath, bool folder, const Identity& id, DWORD wanted) {
  std::vector<DiskAce> entries;
  if (!EffectiveEntries(hostPath, folder, id.user, &entries)) return ERROR_SUCCESS;
  const std::vector<std::string> sids = CallerSids(id);
  auto holds = [&](const std::string& sid) {
    for (const std::string& s : sids)
      if (s == sid) return true;
    return false;
  };
  DWORD granted = 0;
  for (const DiskAce& e : entries) {
    if (!holds(e.sid)) continue;
    if (e.deny && (e.mask & wanted)) return ERROR_ACCESS_DENIED;
    if (!e.deny) granted |= e.mask;
  }
  return (wanted & ~granted) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD Disk::CheckCreate(const std::string& hostPath, bool folder) {
  return CheckAccess(fs::path(hostPath).parent_path().string(), folder ? kAddSubdirectory : kAddFile);
}

DWORD Disk::CheckDelete(const std::string& hostPath) {
  if (CheckAccess(hostPath, kDelete) == ERROR_SUCCESS) return ERROR_SUCCESS;
  return CheckAccess(fs::path(hostPath).parent_path().string(), kDeleteChild);
}

bool Disk::SetRights(const std::string& hostPath, const std::string& sddl) {
  std::vector<DiskAce> entries;
  bool isProtected = false;
  if (!sddl.empty() && !ParseDacl(sddl, &entries, &isProtected)) return false;
  std::lock_guard<std::mutex> lock(rightsMutex_);
  const std::string key = Upper(hostPath);
  ObjectRights& r = rights_[key];
  r.sddl = sddl;
  r.parsed.reset();
  if (r.sddl.empty() && r.owner.empty()) {
    rights_.erase(key);
    RightsChanged(hostPath, "-" + key + "\n");
  } else {
    RightsChanged(hostPath, RightsLine(key, r));
  }
  return true;
}

std::string Disk::Rights(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(rightsMutex_);
  auto it = rights_.find(Upper(hostPath));
  return it == rights_.end() ? std::string() : it->second.sddl;
}

void Disk::NoteCreated(const std::string& hostPath) {
  const std::string user = machine_.Get<Os>().Current().user;
  std::lock_guard<std::mutex> lock(rightsMutex_);
  const std::string key = Upper(hostPath);
  ObjectRights& r = rights_[key];
  r = ObjectRights{};
  r.owner = user;
  RightsChanged(hostPath, RightsLine(key, r));
}

void Disk::NoteRemoved(const std::string& hostPath) {
  std::lock_guard<std::mutex> lock(rightsMutex_);
  const std::string key = Upper(hostPath);
  // The object and, for a folder, everything below it.
  bool changed = false;
  for (auto it = rights_.lower_bound(key); it != rights_.end() && it->first.compare(0, key.size(), key) == 0;) {
    if (it->first.size() == key.size() || it->first[key.size()] == '/') {
      it = rights_.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) RightsChanged(hostPath, "*" + key + "\n");
}

void Disk::NoteMoved(const std::string& fromHost, const std::string& toHost) {
  std::lock_guard<std::mutex> lock(rightsMutex_);
  const std::string from = Upper(fromHost);
  const std::string to = Upper(toHost);
  auto it = rights_.find(from);
  std::optional<ObjectRights> moved;
  if (it != rights_.end()) {
    moved = it->second;
    rights_.erase(it);
  }
  rights_.erase(to);
  if (moved) rights_[to] = *moved;
  ForgetDecisions(fromHost);
  RightsChanged(toHost, "-" + from + "\n" + (moved ? RightsLine(to, *moved) : "-" + to + "\n"));
}

void Disk::ForgetDecisions(const std::string& hostPath) {
  // An object's rights and maker decide for it and what is below it.
  const std::string changed = Upper(hostPath);
  for (auto it = decisions_.lower_bound(changed);
       it != decisions_.end() && it->first.compare(0, changed.size(), changed) == 0;) {
    const char next = it->first.size() > changed.size() ? it->first[changed.size()] : '\0';
    it = next == '\0' || next == '/' ? decisions_.erase(it) : std::next(it);
  }
}

void Disk::RightsChanged(const std::string& hostPath, const std::string& lines) {
  ForgetDecisions(hostPath);
  KeepRights(lines);
}

// rights.txt holds one line per change, replayed in order as the machine
// starts:
//   KEY<tab>MAKER<tab>SDDL   KEY's own rights and maker (KEY: the upper-case host path)
//   -KEY                     KEY has none of its own
//   *KEY                     neither KEY nor anything below it has
// A change costs its line, where writing every object's rights again cost a
// file per file made; the file is written whole again, with one line per
// object, once the lines outnumber the objects.
std::string Disk::RightsLine(const std::string& key, const ObjectRights& r) {
  return key + '\t' + r.owner + '\t' + r.sddl + '\n';
}

void Disk::KeepRights(const std::string& lines) {
  const size_t added = static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
  if (rightsLines_ + added > 64 + 2 * rights_.size()) {
    SaveRights();
    return;
  }
  const std::string file = machine_.folder() + "/rights.txt";
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  // One write: a line cut short by a failure is dropped at the next start.
  const bool whole = fd >= 0 && ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  if (fd >= 0) ::close(fd);
  if (whole)
    rightsLines_ += added;
  else
    SaveRights();
}

void Disk::SaveRights() {
  std::string text;
  for (const auto& [host, r] : rights_) text += RightsLine(host, r);
  if (machine_.ReplaceStateFile("rights.txt", text)) rightsLines_ = rights_.size();
}

// Loads the kept rights and gives the common application data folder its
// default ones (once: a test may change them).
void Disk::ConfigureRights() {
  std::lock_guard<std::mutex> lock(rightsMutex_);
  std::string text;
  {
    std::ifstream in(fs::path(machine_.folder()) / "rights.txt", std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
  }
  size_t lines = 0;
  // A last line without its end was cut short as it was written: it is not read.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines) {
    const std::string line = text.substr(at, end - at);
    if (!line.empty() && (line[0] == '-' || line[0] == '*')) {
      const std::string key = line.substr(1);
      if (line[0] == '-') {
        rights_.erase(key);
        continue;
      }
      for (auto it = rights_.lower_bound(key); it != rights_.end() && it->first.compare(0, key.size(), key) == 0;)
        it = it->first.size() == key.size() || it->first[key.size()] == '/' ? rights_.erase(it) : std::next(it);
      continue;
    }
    size_t a = line.find('\t');
    size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    rights_[line.substr(0, a)] = ObjectRights{line.substr(b + 1), line.substr(a + 1, b - a - 1), nullptr};
  }
  rightsLines_ = lines;
  const Os& os = machine_.Get<Os>();
  bool added = false;
  auto give = [&](const std::string& winPath, const std::string& sddl) {
    std::string host = HostPath(winPath);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    const std::string key = Upper(host);
    if (key.empty() || rights_.count(key)) return;
    rights_[key].sddl = sddl;
    added = true;
  };
  give("C:\\", kSystemRootRights);
  give(os.ProgramFilesFolder(), kSystemFolderRights);
  give(os.WindowsFolder(), kSystemFolderRights);
  give(os.SystemFolder(), kSystemFolderRights);
  give(os.CommonAppDataFolder(), kCommonAppDataRights);
  // A user's profile is theirs alone, beside the system and administrators.
  for (const UserAccount& u : os.Users())
    give(os.ProfileFolder(u.name), "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + os.SidOf(u.name) + ")");
  decisions_.clear();
  if (added) SaveRights();
}

}  // namespace sim
