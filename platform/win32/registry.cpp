/*
 * Serves the ANSI registry calls from the key tree held by sim::Registry. Apart from closing and
 * flushing, each call does its work under the registry's mutex: Resolve turns the handle into a
 * key and the rights it was opened with, then the path or value is looked up and the result goes
 * back as an LSTATUS code. Permission has two halves: the rights fixed in a handle when it was
 * opened, and what the current account may change, which is worked out again for every change.
 */
#include "platform/win32/registry.h"

#include <cstring>

#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Registry.h"

namespace {

// Rights that change a key or its security. Asking for any of them brings in the account check; a
// plain KEY_READ contains none, so it passes without one.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

sim::Registry& Reg() { return sim::TheMachine().Get<sim::Registry>(); }

// These handles are fixed constants, not entries in the handle table, so they must be recognised
// before any table lookup and are never closed.
bool IsPredefined(HKEY h) {
  return h == HKEY_CLASSES_ROOT || h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE || h == HKEY_USERS ||
         h == HKEY_CURRENT_CONFIG;
}

// Whether the caller's account may change `key` at all.
bool CallerMayWrite(const sim::RegKey& key) {
  // Tested first, so a denied key refuses even an enabled identity.
  if (key.writeDenied) return false;
  sim::Identity id = sim::TheMachine().Get<sim::Os>().Current();
  if (id.enabled) return true;
  if (key.isMachine) return false;
  // The empty test keeps an unowned key from matching an account whose user name is empty.
  return !key.owner.empty() && sim::EqualNoCase(key.owner, id.user);
}

// Turns a requested mask into the concrete rights stored with a handle, because Require compares
// specific bits only. GENERIC_READ | KEY_WOW64_32KEY becomes KEY_READ.
REGSAM MapGeneric(REGSAM sam, bool mayWrite) {
  // Both WOW64 views reach the same tree, so the view flags are dropped.
  sam &= ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (sam & GENERIC_READ) sam |= KEY_READ;
  if (sam & GENERIC_WRITE) sam |= KEY_WRITE;
  if (sam & GENERIC_EXECUTE) sam |= KEY_EXECUTE;
  if (sam & GENERIC_ALL) sam |= KEY_ALL_ACCESS;
  // MAXIMUM_ALLOWED settles for KEY_READ where the account may not write, while GENERIC_ALL keeps
  // its write bits and makes the open fail.
  if (sam & MAXIMUM_ALLOWED) sam |= mayWrite ? KEY_ALL_ACCESS : KEY_READ;
  return sam & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
}

// A resolved handle. When error is set, key is null, so callers test error before anything else.
struct Target {
  std::shared_ptr<sim::RegKey> key;
  REGSAM access = 0;
  LSTATUS error = ERROR_SUCCESS;
};

Target Resolve(HKEY h) {
  Target t;
  sim::Registry& reg = Reg();
  if (IsPredefined(h)) {
    if (h == HKEY_LOCAL_MACHINE) {
      t.key = reg.MachineRoot();
    } else if (h == HKEY_USERS) {
      t.key = reg.UsersRoot();
    } else if (h == HKEY_CURRENT_USER) {
      // The user is looked up on every call, so this root follows a change of the current
      // identity.
      t.key = reg.UserRoot(sim::TheMachine().Get<sim::Os>().Current().user);
    } else if (h == HKEY_CLASSES_ROOT) {
      // This root and the one below are branches of the machine tree; the final true creates them
      // when absent.
      t.key = reg.Walk(reg.MachineRoot(), {"SOFTWARE", "Classes"}, true);
    } else {
      t.key = reg.Walk(reg.MachineRoot(), {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"}, true);
    }
    // A root handle carries every right; the account's rights still apply.
    t.access = KEY_ALL_ACCESS;
    return t;
  }
  sim::Registry::OpenKey ok;
  if (!h || !reg.FindHandle(h, &ok)) {
    t.error = ERROR_INVALID_HANDLE;
    return t;
  }
  // A handle can outlive its key. Stopping here keeps later calls from working on a node already
  // removed from the tree.
  if (ok.key->deleted) {
    t.error = ERROR_KEY_DELETED;
    return t;
  }
  t.key = ok.key;
  t.access = ok.access;
  return t;
}

// Checks that the handle carries `right` and, for a change, that the account
// may change the key.
LSTATUS Require(const Target& t, REGSAM right) {
  // Every bit of `right` must be present, not just one.
  if ((t.access & right) != right) return ERROR_ACCESS_DENIED;
  // Needed besides the handle's bits because root handles carry KEY_ALL_ACCESS: without it,
  // setting a value under HKEY_LOCAL_MACHINE would succeed for any account.
  if ((right & kWriteRights) && !CallerMayWrite(*t.key)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// A null path gives no parts and so means the key itself. A part of 255 characters is accepted,
// one of 256 fails the whole path.
bool SplitSubKey(LPCSTR sub, std::vector<std::string>* parts) {
  *parts = sub ? sim::Registry::SplitPath(sub) : std::vector<std::string>{};
  for (const auto& p : *parts)
    if (p.size() > 255) return false;
  return true;
}

// Common body of the three delete calls; without `tree` only a key that has no subkeys can go. The
// rights in hKey are not consulted: the account's rights on the key being deleted decide.
LSTATUS DeleteKeyImpl(HKEY hKey, LPCSTR lpSubKey, bool tree) {
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  std::vector<std::string> parts;
  if (!lpSubKey || !SplitSubKey(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  // An empty path would name the handle's own key, which only the tree form accepts.
  if (parts.empty() && !tree) return ERROR_INVALID_PARAMETER;
  auto key = parts.empty() ? t.key : Reg().Walk(t.key, parts, false);
  if (!key) return ERROR_FILE_NOT_FOUND;
  // Protects the roots and the keys directly below the users root, one per user. The test precedes
  // the emptying branch too, so a tree delete on HKEY_CURRENT_USER with no subkey is refused.
  if (key == Reg().MachineRoot() || key == Reg().UsersRoot() || !key->parent.lock() ||
      key->parent.lock() == Reg().UsersRoot())
    return ERROR_ACCESS_DENIED;
  if (!CallerMayWrite(*key)) return ERROR_ACCESS_DENIED;
  if (!tree && !key->subkeys.empty()) return ERROR_ACCESS_DENIED;
  // A subkey whose permissions deny its deletion stops the tree's.
  if (tree && sim::Registry::TreeHoldsDenied(*key)) return ERROR_ACCESS_DENIED;
  // The loop walks a copy of the subkey list, so removals may alter the list itself.
  if (parts.empty()) {
    // RegDeleteTree with no subkey empties the key itself.
    for (auto sub : std::vector<std::shared_ptr<sim::RegKey>>(key->subkeys)) Reg().Remove(sub);
    key->values.clear();
    return ERROR_SUCCESS;
  }
  Reg().Remove(key);
  return ERROR_SUCCESS;
}

// Results the caller did not ask for come as null pointers and are skipped.
void PutDword(LPDWORD p, size_t v) {
  if (p) *p = static_cast<DWORD>(v);
}

}  // namespace

// The rights of hKey do not limit the new handle; they are worked out from the request and the
// target key. A null or empty subkey gives a second handle to the same key. *phkResult is written
// only on success.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  std::vector<std::string> parts;
  if (!SplitSubKey(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  auto key = Reg().Walk(t.key, parts, false);
  if (!key) return ERROR_FILE_NOT_FOUND;
  bool mayWrite = CallerMayWrite(*key);
  REGSAM access = MapGeneric(samDesired, mayWrite);
  if ((access & kWriteRights) && !mayWrite) return ERROR_ACCESS_DENIED;
  *phkResult = Reg().AddHandle(key, access);
  return ERROR_SUCCESS;
}

// With MAXIMUM_ALLOWED, a key the account cannot change still opens for reading; a later write
// through that handle then fails in Require.
LSTATUS RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExA(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR /*lpClass*/, DWORD dwOptions,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  if (!phkResult || !lpSubKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  std::vector<std::string> parts;
  if (!SplitSubKey(lpSubKey, &parts)) return ERROR_INVALID_PARAMETER;
  auto existing = Reg().Walk(t.key, parts, false);
  // An existing key is merely opened, so KEY_CREATE_SUB_KEY on hKey is not needed here.
  if (existing) {
    bool mayWrite = CallerMayWrite(*existing);
    REGSAM access = MapGeneric(samDesired, mayWrite);
    if ((access & kWriteRights) && !mayWrite) return ERROR_ACCESS_DENIED;
    *phkResult = Reg().AddHandle(existing, access);
    PutDword(lpdwDisposition, REG_OPENED_EXISTING_KEY);
    return ERROR_SUCCESS;
  }
  if (LSTATUS e = Require(t, KEY_CREATE_SUB_KEY)) return e;
  // The new key's parent is the deepest one that exists: its permissions
  // decide whether a subkey may be created there.
  std::shared_ptr<sim::RegKey> parent = t.key;
  // For "A\B\C" with only A present, the search for B fails and `parent` stays at A.
  for (const std::string& part : parts) {
    auto next = parent->Find(part);
    if (!next) break;
    parent = next;
  }
  if (!CallerMayWrite(*parent)) return ERROR_ACCESS_DENIED;
  bool created = false;
  auto key = Reg().Walk(t.key, parts, true, (dwOptions & REG_OPTION_VOLATILE) != 0, &created);
  if (!key) return ERROR_KEY_DELETED;
  *phkResult = Reg().AddHandle(key, MapGeneric(samDesired, true));
  PutDword(lpdwDisposition, created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!lpSubKey) lpSubKey = "";
  return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr, phkResult, nullptr);
}

// Passing null lpData with a count asks for the size alone. *lpcbData holds the capacity on entry
// and the stored size on return.
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  if (LSTATUS e = Require(t, KEY_QUERY_VALUE)) return e;
  sim::RegValue* v = t.key->FindValue(lpValueName ? lpValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  // Written before the size test, so a 10-byte value read into 4 bytes still reports its type,
  // sets the count to 10 and copies nothing.
  if (lpType) *lpType = v->type;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(v->data.size());
  if (lpData) {
    if (*lpcbData < need) {
      *lpcbData = need;
      return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(lpData, v->data.data(), need);
  }
  *lpcbData = need;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  if (LSTATUS e = Require(t, KEY_SET_VALUE)) return e;
  sim::RegValue nv;
  nv.type = dwType;
  if (cbData) nv.data.assign(lpData, lpData + cbData);
  std::string name = lpValueName ? lpValueName : "";
  // An existing value is replaced where it stands and keeps its enumeration index; a new one goes
  // to the end.
  if (sim::RegValue* v = t.key->FindValue(name))
    *v = std::move(nv);
  else
    t.key->values.emplace_back(name, std::move(nv));
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  if (LSTATUS e = Require(t, KEY_SET_VALUE)) return e;
  std::string name = lpValueName ? lpValueName : "";
  auto& vals = t.key->values;
  for (auto it = vals.begin(); it != vals.end(); ++it)
    if (sim::EqualNoCase(it->first, name)) {
      // Later values move down one index, so a caller that deletes while enumerating must ask for
      // the same index again. The erase ends the loop's use of the iterator.
      vals.erase(it);
      return ERROR_SUCCESS;
    }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey, false); }
LSTATUS SHDeleteKeyA(HKEY hKey, LPCSTR pszSubKey) { return DeleteKeyImpl(hKey, pszSubKey, true); }
// DeleteKeyImpl rejects a null path, so null becomes "", which empties the key but keeps it.
LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKeyImpl(hKey, lpSubKey ? lpSubKey : "", true); }

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  if (LSTATUS e = Require(t, KEY_ENUMERATE_SUB_KEYS)) return e;
  if (dwIndex >= t.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& name = t.key->subkeys[dwIndex]->name;
  // The capacity counts the ending zero, the returned length does not: "Software" needs 9 and
  // reports 8.
  if (name.size() + 1 > *lpcchName) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  *lpcchName = static_cast<DWORD>(name.size());
  if (lpClass && lpcchClass && *lpcchClass) {
    lpClass[0] = '\0';
    *lpcchClass = 0;
  }
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  // RegEnumKeyExA writes the length back through its pointer; the copy takes it, since this call
  // has no way to return it.
  DWORD n = cchName;
  return RegEnumKeyExA(hKey, dwIndex, lpName, &n, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  if (LSTATUS e = Require(t, KEY_QUERY_VALUE)) return e;
  if (dwIndex >= t.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const auto& [name, v] = t.key->values[dwIndex];
  // Nothing has been written at this point, unlike the data check below, which fails after the
  // name and its length are stored. A retry must then set *lpcchValueName to the full buffer size
  // again.
  if (name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
  std::memcpy(lpValueName, name.c_str(), name.size() + 1);
  *lpcchValueName = static_cast<DWORD>(name.size());
  if (lpType) *lpType = v.type;
  if (lpcbData) {
    DWORD need = static_cast<DWORD>(v.data.size());
    if (lpData) {
      if (*lpcbData < need) {
        *lpcbData = need;
        return ERROR_MORE_DATA;
      }
      if (need) std::memcpy(lpData, v.data.data(), need);
    }
    *lpcbData = need;
  }
  return ERROR_SUCCESS;
}

// The maximum name lengths leave out the ending zero: values "a" and "Path" report 4, so a buffer
// for RegEnumValueA needs 5.
LSTATUS RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  std::lock_guard<std::recursive_mutex> lock(Reg().Mutex());
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  if (LSTATUS e = Require(t, KEY_QUERY_VALUE)) return e;
  size_t maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& s : t.key->subkeys) maxSub = std::max(maxSub, s->name.size());
  for (const auto& [n, v] : t.key->values) {
    maxName = std::max(maxName, n.size());
    maxData = std::max(maxData, v.data.size());
  }
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = '\0';
  PutDword(lpcchClass, 0);
  PutDword(lpcSubKeys, t.key->subkeys.size());
  PutDword(lpcbMaxSubKeyLen, maxSub);
  PutDword(lpcbMaxClassLen, 0);
  PutDword(lpcValues, t.key->values.size());
  PutDword(lpcbMaxValueNameLen, maxName);
  PutDword(lpcbMaxValueLen, maxData);
  PutDword(lpcbSecurityDescriptor, 0);
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey) {
  // Closing a root does nothing and succeeds, and the root stays usable.
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  return Reg().CloseHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey) {
  Target t = Resolve(hKey);
  if (t.error) return t.error;
  // Save takes no key: the handle is only checked, and the registry is saved as a whole.
  Reg().Save();
  return ERROR_SUCCESS;
}
