#include "platform/sim/Os.h"

#include "platform/sim/NoCase.h"
#include "platform/sim/Process.h"

namespace sim {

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
    if (u.guest) u.admin = false;
    u.hasLocalAppData = !s->Has("LOCALAPPDATA") || !s->Get("LOCALAPPDATA").empty();
    u.localAppData = s->Get("LOCALAPPDATA", LocalAppDataFolder(u.name));
    if (!FindUser(u.name)) users_.push_back(u);
  }
  if (users_.empty()) {
    UserAccount u;
    u.name = "User";
    u.localAppData = LocalAppDataFolder(u.name);
    users_.push_back(u);
  }
  for (const Section* s : d.All("env"))
    for (const auto& e : s->entries) envOverrides_[Upper(e.first)] = e.second;
}

const UserAccount* Os::FindUser(const std::string& name) const {
  for (const auto& u : users_)
    if (EqualNoCase(u.name, name)) return &u;
  return nullptr;
}

Identity Os::Current() const {
  Identity id;
  if (Process* p = CurrentProcess()) {
    id.user = p->user.empty() ? LoggedOnUser().name : p->user;
    const UserAccount* u = FindUser(id.user);
    id.enabled = p->administrator;
    id.member = p->administrator || (u && u->admin);
    id.guest = u && u->guest && !p->administrator;
    id.sid = SidOf(id.user);
    return id;
  }
  const UserAccount& u = LoggedOnUser();
  id.user = u.name;
  id.member = u.admin;
  id.enabled = u.admin && u.elevated;
  id.guest = u.guest;
  id.sid = SidOf(id.user);
  return id;
}

std::string Os::SidOf(const std::string& user) const {
  for (size_t i = 0; i < users_.size(); ++i)
    if (EqualNoCase(users_[i].name, user)) return "S-1-5-21-1004336348-1177238915-682003330-" + std::to_string(1000 + i);
  return "";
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
std::string Os::TempFolder(const std::string& user) const {
  return IsVistaLayout() ? LocalAppDataFolder(user) + "\\Temp" : ProfileFolder(user) + "\\Local Settings\\Temp";
}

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
    envRemoved_[key] = true;
  }
}

}  // namespace sim
