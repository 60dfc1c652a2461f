// The machine's registry: two real hives, HKEY_LOCAL_MACHINE and HKEY_USERS
// (one subkey per account), with the other roots as views of them:
// HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes, HKEY_CURRENT_USER is
// HKEY_USERS\<the caller's account>, HKEY_CURRENT_CONFIG is
// HKLM\SYSTEM\CurrentControlSet\Hardware Profiles\Current.
//
// Key names compare without case; subkeys list in the order of their
// upper-case names and values in the order they were first written, as the
// registry lists them. Values keep exactly the bytes and length written.
//
// The registry is kept in the machine's host folder (registry.txt, a text
// file) and loaded from there when the machine is built again; on the first
// boot of a folder the [registry] sections of the description seed it:
//   [registry]
//   key=HKLM\SOFTWARE\Tessaro\WLAN\InstallShield
//   ConfigToolSelect=dword:1
//   Name=sz:text            (REG_SZ with its terminating zero)
//   Other=sznz:text         (REG_SZ without it)
//   Path=expand:%SystemRoot%
//   List=multi:a|b          (REG_MULTI_SZ)
//   Blob=hex:01 02 ff       (REG_BINARY)
//   @=sz:default value
// Keys created with REG_OPTION_VOLATILE are not kept.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

struct RegValue {
  DWORD type = 0;
  std::vector<uint8_t> data;
};

struct RegKey {
  std::string name;  // as first created
  std::string path;  // full path from its hive, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\Korvel"
  bool isMachine = false;  // under HKEY_LOCAL_MACHINE
  std::string owner;       // under HKEY_USERS: the account whose hive holds it ("" for the hive root)
  bool isVolatile = false;
  bool deleted = false;
  // Its permissions let no account change it, the system's included (as an
  // administrator can set them): every change to the key gives
  // ERROR_ACCESS_DENIED, through the registry service as well.
  bool writeDenied = false;
  std::weak_ptr<RegKey> parent;
  std::vector<std::shared_ptr<RegKey>> subkeys;                 // sorted by upper-case name
  std::vector<std::pair<std::string, RegValue>> values;         // insertion order

  std::shared_ptr<RegKey> Find(const std::string& sub) const;  // one level, without case
  RegValue* FindValue(const std::string& name);
};

class Registry : public Component {
 public:
  explicit Registry(Machine& m);
  ~Registry() override;
  void Configure(const Description& d) override;

  // ---- Direct access for the simulation and tests (no access checks).
  // Paths start with a root: HKLM, HKEY_LOCAL_MACHINE, HKU, HKEY_USERS, HKCU
  // (the calling thread's account), HKCR, HKEY_CLASSES_ROOT, HKCC.
  bool KeyExists(const std::string& path);
  void CreateKey(const std::string& path);
  bool DeleteTree(const std::string& path);
  void SetValue(const std::string& path, const std::string& name, DWORD type, const void* data, size_t size);
  void SetString(const std::string& path, const std::string& name, const std::string& text, bool withZero = true);
  void SetDword(const std::string& path, const std::string& name, DWORD value);
  bool DeleteValue(const std::string& path, const std::string& name);
  std::optional<RegValue> GetValue(const std::string& path, const std::string& name);
  // The value's bytes up to the first zero (a REG_SZ written with or without it).
  std::optional<std::string> GetString(const std::string& path, const std::string& name);
  std::optional<DWORD> GetDword(const std::string& path, const std::string& name);
  std::vector<std::string> SubKeys(const std::string& path);
  std::vector<std::string> ValueNames(const std::string& path);
  // Sets or clears the key's deny-every-change permissions (the key is
  // created when missing).
  void DenyWrites(const std::string& path, bool deny = true);
  // Whether a change at `path` is denied: the key's own permissions, or for a
  // key still to be created those of its nearest existing ancestor.
  bool WriteDenied(const std::string& path);
  // Whether `key` or a key below it denies every change: such a tree cannot
  // be deleted whole.
  static bool TreeHoldsDenied(const RegKey& key);
  bool TreeDenied(const std::string& path);
  // Writes registry.txt now (it is also written when the machine goes).
  void Save();

  // ---- For the Win32-shaped functions.
  std::recursive_mutex& Mutex() { return mutex_; }
  std::shared_ptr<RegKey> MachineRoot() { return hklm_; }
  // The hive root of an account under HKEY_USERS, created when missing.
  std::shared_ptr<RegKey> UserRoot(const std::string& user);
  std::shared_ptr<RegKey> UsersRoot() { return hku_; }
  // Walks `components` below `from`; creates missing keys when `create`
  // (reporting whether it did through *created). Null when missing.
  std::shared_ptr<RegKey> Walk(std::shared_ptr<RegKey> from, const std::vector<std::string>& components,
                               bool create, bool isVolatile = false, bool* created = nullptr);
  // Removes `key` and everything below it from its parent; open handles to
  // any of them then answer ERROR_KEY_DELETED.
  void Remove(const std::shared_ptr<RegKey>& key);

  struct OpenKey {
    std::shared_ptr<RegKey> key;
    REGSAM access = 0;
  };
  HKEY AddHandle(std::shared_ptr<RegKey> key, REGSAM access);
  bool FindHandle(HKEY h, OpenKey* out);
  bool CloseHandle(HKEY h);
  size_t OpenHandleCount();

  static std::vector<std::string> SplitPath(const std::string& path);

 private:
  std::shared_ptr<RegKey> ResolveDirect(const std::string& path, bool create);
  std::shared_ptr<RegKey> NewKey(const std::shared_ptr<RegKey>& parent, const std::string& name);
  void Load(const std::string& text);
  void Seed(const Description& d);

  Machine& machine_;
  std::recursive_mutex mutex_;
  std::shared_ptr<RegKey> hklm_;
  std::shared_ptr<RegKey> hku_;
  std::unordered_map<uintptr_t, OpenKey> handles_;
  uintptr_t nextHandle_ = 0x2000;
};

}  // namespace sim
