/*
 * Turns the machine description into the simulated system's version, accounts and environment,
 * then answers who the caller is and where an account's folders lie. Configure must run first: it
 * guarantees a logged-on user and, through AssignRids, fills the id and SID tables that the
 * look-ups only read. Current picks the running process or the logged-on user, and GetEnv uses
 * that answer to build per-user variables such as TEMP. Folder names follow from the version
 * fields, so they change with the configured version.
 */
#include "platform/sim/Os.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sim/NoCase.h"
#include "platform/sim/Process.h"

namespace sim {

// The [os] values are read before the users because LocalAppDataFolder depends on the major
// version and platform. A key left out keeps the value the member already has.
void Os::Configure(const Description& d) {
  if (const Section* s = d.First("os")) {
    major = static_cast<DWORD>(s->GetInt("major", major));
    minor = static_cast<DWORD>(s->GetInt("minor", minor));
    build = static_cast<DWORD>(s->GetInt("build", build));
    platformId = static_cast<DWORD>(s->GetInt("platform", platformId));
    productType = static_cast<BYTE>(s->GetInt("producttype", productType));
    servicePack = s->Get("sp", servicePack);
    spMajor = static_cast<WORD>(s->GetInt("spmajor", spMajor));
    spMinor = static_cast<WORD>(s->GetInt("spminor", spMinor));
    extendedInfo = s->GetBool("extended", extendedInfo);
    langId = static_cast<LANGID>(s->GetInt("langid", langId));
    // Falls back to the langId just read, so a description that sets only langid changes both
    // languages.
    userLangId = static_cast<LANGID>(s->GetInt("userlangid", langId));
    computerName = s->Get("computername", computerName);
    wow64 = s->GetBool("wow64", wow64);
    wow64Api = s->GetBool("wow64api", wow64Api);
  }
  for (const Section* s : d.All("user")) {
    UserAccount u;
    u.name = s->Get("name", "User");
    u.admin = s->GetBool("admin", true);
    u.elevated = s->GetBool("elevated", true);
    u.guest = s->GetBool("guest", false);
    // Since admin defaults to true, a section with only guest=1 would otherwise be guest and
    // administrator at once.
    if (u.guest) u.admin = false;
    // A missing key counts as having the value, with the standard folder as its content; only a
    // key that is present and empty turns it off.
    u.hasLocalAppData = !s->Has("LOCALAPPDATA") || !s->Get("LOCALAPPDATA").empty();
    u.localAppData = s->Get("LOCALAPPDATA", LocalAppDataFolder(u.name));
    // For names that differ only in case the first section wins, so "Bob" followed by "BOB" gives
    // one account.
    if (!FindUser(u.name)) users_.push_back(u);
  }
  // LoggedOnUser takes the front of this list without a check, so it must not stay empty.
  if (users_.empty()) {
    UserAccount u;
    u.name = "User";
    u.localAppData = LocalAppDataFolder(u.name);
    users_.push_back(u);
  }
  for (const Section* s : d.All("env"))
    for (const auto& e : s->entries) envOverrides_[Upper(e.first)] = e.second;
  AssignRids();
}

// Merges the ids kept in accounts.txt with the configured users. With ALICE 1000 and BOB 1001 on
// file and users Carol and bob, Carol gets 1002 and bob keeps 1001. Alice stays in the table and
// in the file, so her id is not handed out again.
void Os::AssignRids() {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(machine_.folder()) / "accounts.txt";
  {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      const size_t tab = line.find('\t');
      // A line without a tab or with an empty name is skipped rather than failing the whole load.
      if (tab == std::string::npos || tab == 0) continue;
      char* end = nullptr;
      const unsigned long rid = std::strtoul(line.c_str() + tab + 1, &end, 10);
      // The second test catches a field with no digits, where strtoul leaves end at its start.
      if (rid < 1000 || end == line.c_str() + tab + 1) continue;
      rids_.emplace(Upper(line.substr(0, tab)), static_cast<DWORD>(rid));
    }
  }
  DWORD next = 1000;
  for (const auto& [name, rid] : rids_) next = std::max(next, rid + 1);
  bool added = false;
  for (const UserAccount& u : users_)
    if (rids_.emplace(Upper(u.name), next).second) {
      ++next;
      added = true;
    }
  // Every access check asks for its caller's SID: each account's is made once.
  for (const UserAccount& u : users_) {
    std::string sid = "S-1-5";
    for (DWORD sub : kMachineSubAuthorities) (sid += '-') += std::to_string(sub);
    (sid += '-') += std::to_string(rids_.at(Upper(u.name)));
    sids_.emplace(u.name, std::move(sid));
  }
  // With no new name the table holds nothing the file lacks, so the file is left alone.
  if (!added) return;
  // Replaced whole: a write that fails leaves the ids kept before.
  std::string text;
  for (const auto& [name, rid] : rids_) text += name + '\t' + std::to_string(rid) + '\n';
  machine_.ReplaceStateFile("accounts.txt", text);
}

const UserAccount* Os::FindUser(const std::string& name) const {
  for (const auto& u : users_)
    if (EqualNoCase(u.name, name)) return &u;
  return nullptr;
}

// For a process, its own administrator flag decides `enabled`, while the account alone can make it
// a member. An administrator's account in a process without the flag thus gives member true and
// enabled false, the filtered token.
Identity Os::Current(bool withSid) const {
  Identity id;
  if (Process* p = CurrentProcess()) {
    id.user = p->user.empty() ? LoggedOnUser().name : p->user;
    const UserAccount* u = FindUser(id.user);
    id.enabled = p->administrator;
    id.member = p->administrator || (u && u->admin);
    // A process running with administrator rights is not treated as a guest, even under a guest
    // account.
    id.guest = u && u->guest && !p->administrator;
    if (withSid) id.sid = SidOf(id.user);
    return id;
  }
  const UserAccount& u = LoggedOnUser();
  id.user = u.name;
  id.member = u.admin;
  id.enabled = u.admin && u.elevated;
  id.guest = u.guest;
  if (withSid) id.sid = SidOf(id.user);
  return id;
}

DWORD Os::RidOf(const std::string& user) const {
  // The id table also remembers accounts from earlier descriptions; this check makes those answer
  // 0 as unknown.
  if (!FindUser(user)) return 0;
  auto it = rids_.find(Upper(user));
  return it == rids_.end() ? 0 : it->second;
}

std::string Os::SidOf(const std::string& user) const {
  auto it = sids_.find(std::string_view(user));
  return it == sids_.end() ? std::string() : it->second;
}

std::string Os::WindowsFolder() const { return IsVistaLayout() ? "C:\\Windows" : "C:\\WINDOWS"; }
std::string Os::SystemFolder() const { return WindowsFolder() + "\\system32"; }
std::string Os::CommonAppDataFolder() const {
  return IsVistaLayout() ? "C:\\ProgramData" : "C:\\Documents and Settings\\All Users\\Application Data";
}
std::string Os::ProfileFolder(const std::string& user) const {
  return (IsVistaLayout() ? "C:\\Users\\" : "C:\\Documents and Settings\\") + user;
}
std::string Os::LocalAppDataFolder(const std::string& user) const {
  return ProfileFolder(user) + (IsVistaLayout() ? "\\AppData\\Local" : "\\Local Settings\\Application Data");
}
std::string Os::AppDataFolder(const std::string& user) const {
  return ProfileFolder(user) + (IsVistaLayout() ? "\\AppData\\Roaming" : "\\Application Data");
}
std::string Os::DocumentsFolder(const std::string& user) const {
  return ProfileFolder(user) + (IsVistaLayout() ? "\\Documents" : "\\My Documents");
}
// The older layout puts Temp directly under Local Settings, not inside the local application data
// folder.
std::string Os::TempFolder(const std::string& user) const {
  return IsVistaLayout() ? LocalAppDataFolder(user) + "\\Temp" : ProfileFolder(user) + "\\Local Settings\\Temp";
}

// Looks at removals first, then overrides, then the built-in values. On false, *value is left
// untouched.
bool Os::GetEnv(const std::string& name, std::string* value) const {
  std::string key = Upper(name);
  {
    std::lock_guard<std::mutex> lock(envMutex_);
    if (envRemoved_.count(key)) return false;
    auto it = envOverrides_.find(key);
    if (it != envOverrides_.end()) {
      *value = it->second;
      return true;
    }
  }
  // The built-in values are made anew on each call because several depend on the calling process's
  // user.
  std::string user = Current().user;
  const std::map<std::string, std::string> builtIn = {
      {"SYSTEMROOT", WindowsFolder()},
      {"WINDIR", WindowsFolder()},
      {"SYSTEMDRIVE", "C:"},
      {"PROGRAMFILES", ProgramFilesFolder()},
      {"ALLUSERSPROFILE", IsVistaLayout() ? CommonAppDataFolder() : "C:\\Documents and Settings\\All Users"},
      {"USERPROFILE", ProfileFolder(user)},
      {"APPDATA", AppDataFolder(user)},
      {"USERNAME", user},
      {"COMPUTERNAME", computerName},
      {"TEMP", TempFolder(user)},
      {"TMP", TempFolder(user)},
      {"OS", "Windows_NT"},
      {"PATH", SystemFolder() + ";" + WindowsFolder()},
  };
  auto it = builtIn.find(key);
  if (it == builtIn.end()) {
    // Windows defines this variable only from Vista on, so the older layout reports it as absent.
    if (key == "LOCALAPPDATA" && IsVistaLayout()) {
      *value = LocalAppDataFolder(user);
      return true;
    }
    return false;
  }
  *value = it->second;
  return true;
}

void Os::SetEnv(const std::string& name, const std::string* value) {
  std::lock_guard<std::mutex> lock(envMutex_);
  std::string key = Upper(name);
  if (value) {
    envOverrides_[key] = *value;
    envRemoved_.erase(key);
  } else {
    envOverrides_.erase(key);
    // Erasing the override alone would let a built-in value such as PATH show through again; the
    // mark hides that too.
    envRemoved_[key] = true;
  }
}

}  // namespace sim
