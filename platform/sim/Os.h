// The machine's operating system and its users: the Windows version the
// machine reports, its locale, its name, the accounts that may run programs
// and where their folders live.
//
// [os]   major, minor, build, platform (2 NT, 1 9x), producttype (1
//        workstation, 3 server), sp (service-pack text), spmajor, spminor,
//        extended (1: GetVersionExA accepts the extended record), langid,
//        userlangid, computername, wow64 (1: a 32-bit program on a 64-bit
//        system), wow64api (0: kernel32 lacks IsWow64Process and the
//        redirection switch).
// [user] one section per account, the first is the one logged on: name,
//        admin (1: member of Administrators), elevated (with admin=1: 0 gives
//        the filtered token of a user-account-controlled logon, in which
//        Administrators is a deny-only group), guest (1: a guest account,
//        in Guests rather than Users and not authenticated), LOCALAPPDATA (the value of the
//        "Volatile Environment" key; present but empty: no value is written).
// [env]  extra or overriding environment variables.
//
// Each account keeps the relative id it got when the machine folder first
// saw its name (accounts.txt of the host folder): DACLs kept in the folder
// name accounts by SID, so a description that lists its users in another
// order, or adds one before the others, must not hand an account's rights
// to another.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/sim/NoCase.h"
#include "platform/win32/types.h"

namespace sim {

struct UserAccount {
  std::string name;
  bool admin = true;
  bool elevated = true;
  bool guest = false;
  bool hasLocalAppData = true;  // false: the Volatile Environment value is absent
  std::string localAppData;     // as written to "Volatile Environment"
};

// Who is asking: the current simulated process, or the logged-on user for a
// thread that runs for no process (a test's own thread).
struct Identity {
  std::string user;
  bool member = true;   // member of Administrators
  bool enabled = true;  // Administrators enabled in the token (elevated)
  bool guest = false;   // a guest account (Guests, not Users)
  std::string sid;      // the account's own SID (SidOf)
};

class Os : public Component {
 public:
  explicit Os(Machine& machine) : machine_(machine) {}
  void Configure(const Description& d) override;

  DWORD major = 6, minor = 0, build = 6002, platformId = 2;
  BYTE productType = 1;
  std::string servicePack = "Service Pack 2";
  WORD spMajor = 2, spMinor = 0;
  bool extendedInfo = true;
  LANGID langId = 0x0409, userLangId = 0x0409;
  std::string computerName = "KORVEL-PC";
  bool wow64 = false;
  bool wow64Api = true;

  bool IsVistaLayout() const { return platformId == 2 && major >= 6; }

  const std::vector<UserAccount>& Users() const { return users_; }
  const UserAccount* FindUser(const std::string& name) const;  // case-insensitive
  const UserAccount& LoggedOnUser() const { return users_.front(); }
  // `withSid` false leaves Identity::sid empty (a caller that asks for it
  // only now and then).
  Identity Current(bool withSid = true) const;
  // The SID of an account of this machine, "S-1-5-21-<machine>-<rid>";
  // "" for an unknown one. A new machine folder gives the relative ids
  // 1000, 1001, ... in [user] order; a name it has seen keeps its id.
  std::string SidOf(const std::string& user) const;
  // The account's relative id (0 for an unknown account).
  DWORD RidOf(const std::string& user) const;
  // The sub-authorities this machine's account SIDs share before the rid.
  static constexpr DWORD kMachineSubAuthorities[4] = {21, 1004336348, 1177238915, 682003330};
  // True when the caller holds administrator rights now (an enabled group).
  bool CallerIsAdmin() const { return Current().enabled; }

  // Standard folders (Windows paths, no trailing backslash).
  std::string WindowsFolder() const;
  std::string SystemFolder() const;
  std::string ProgramFilesFolder() const { return "C:\\Program Files"; }
  std::string CommonAppDataFolder() const;
  std::string ProfileFolder(const std::string& user) const;
  std::string LocalAppDataFolder(const std::string& user) const;
  std::string AppDataFolder(const std::string& user) const;
  std::string DocumentsFolder(const std::string& user) const;
  std::string TempFolder(const std::string& user) const;

  // Environment as seen by the calling process (names compared without case).
  bool GetEnv(const std::string& name, std::string* value) const;
  void SetEnv(const std::string& name, const std::string* value);  // null removes

 private:
  void AssignRids();

  Machine& machine_;
  std::vector<UserAccount> users_;
  std::map<std::string, DWORD> rids_;  // upper-cased account name -> relative id
  std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual> sids_;  // each account's SID
  mutable std::mutex envMutex_;
  std::map<std::string, std::string> envOverrides_;  // upper-cased name -> value
  std::map<std::string, bool> envRemoved_;
};

}  // namespace sim
