/*
 * Tries each registry change locally and, when that fails and the user may use the service, packs
 * it into one fixed-size request for the registry service over local RPC. Forward joins the steps:
 * RegistryRequestWriter fills m_Request, Send sees to a binding and publishes it in
 * g_hRegistryBinding, and a read-back with the caller's own rights chooses between success and the
 * local error. SetValue and QueryValue also run secret values through the profile encryption when
 * asked. SetAdapterEnabled has no local attempt and goes straight to the service. The request
 * buffer and the global handle are shared state, so one proxy handles one request at a time.
 */
#include "station/device/RegistryProxy.h"

#include <cstring>
#include <string>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"

namespace corvina {

// The length 12 is repeated in the header's declaration, so adding or removing a name means
// changing both. A shorter list under the same length would leave null entries, which
// IsRegistrySecretName would hand to strcmp.
const char* const RegistrySecretValueNames[12] = {"LeapPassword", "Password", "TunnelPassword", "WEPKey1",
                                                  "WEPKey2",      "WEPKey3",  "WEPKey4",        "WPAPSK",
                                                  "Key",          "ID",       "TunnelID",       "LeapUserName"};

// The two numbers after the UUID are the interface's major and minor version, here 1.0.
const RPC_IF_ID RegistryServiceInterface = {
    {0x008a0575, 0x4d92, 0xdc82, {0xef, 0xca, 0x85, 0xbb, 0xa3, 0x49, 0x09, 0x4d}}, 1, 0};

// Sends through g_hRegistryBinding, so Listening must have published a handle first. The 9 is the
// procedure number within the interface.
RPC_STATUS ExecuteRegistryRequest(long size, const BYTE* request) {
  return RpcCallProcedure(g_hRegistryBinding, &RegistryServiceInterface, 9, request,
                          static_cast<unsigned long>(size));
}

bool IsRegistrySecretName(const char* name) {
  // To the registry API a null name means the key's default value, which is not treated as secret.
  if (!name) return false;
  for (const char* secret : RegistrySecretValueNames)
    if (std::strcmp(secret, name) == 0) return true;
  return false;
}

// An opened subkey handle also yields 0, the same code as HKLM, so root has to be a predefined
// hive for a forwarded request to name the right key.
DWORD RegistryHiveCode(HKEY root) {
  if (root == HKEY_CLASSES_ROOT) return 1;
  if (root == HKEY_CURRENT_USER) return 2;
  if (root == HKEY_USERS) return 3;
  if (root == HKEY_CURRENT_CONFIG) return 4;
  return 0;
}

RegistryRequestWriter::RegistryRequestWriter(_REGISTRY_REQUEST* request, BYTE opcode) : m_pRequest(request) {
  // All 1024 bytes are sent whatever the arguments fill, so without this the tail would carry data
  // from the previous request, possibly a password.
  std::memset(request, 0, sizeof *request);
  request->Opcode = opcode;
}

// Appends one length-prefixed argument. The first refusal is sticky: later calls fail too, so a
// short argument cannot slip in after one that did not fit.
bool RegistryRequestWriter::Blob(const void* data, DWORD length) {
  if (!m_bOk) return false;
  const size_t remaining = sizeof m_pRequest->Arguments - m_Used;
  // The test for 4 comes first so that remaining - 4 cannot wrap. In an empty request 1022 bytes
  // remain, so the largest single argument is 1018 bytes.
  if (remaining < 4 || length > remaining - 4 || (length > 0 && !data)) {
    m_bOk = false;
    return false;
  }
  BYTE* at = m_pRequest->Arguments + m_Used;
  // Lowest byte first, whatever the host's order: a length of 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(length >> (8 * i));
  if (length) std::memcpy(at + 4, data, length);
  m_Used += 4 + length;
  // Even an empty argument takes four bytes, so at most 255 fit into 1022 and this one-byte count
  // cannot wrap.
  ++m_pRequest->ArgumentCount;
  return true;
}

bool RegistryRequestWriter::String(const char* text) {
  // Null is sent as an empty string: length 1 and a single zero byte. "ID" goes out as length 3
  // and takes 7 bytes in all.
  if (!text) text = "";
  return Blob(text, static_cast<DWORD>(std::strlen(text) + 1));
}

bool RegistryRequestWriter::U32(DWORD value) {
  BYTE bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
  return Blob(bytes, 4);
}

CRegistryProxy::CRegistryProxy() {
  char value[16] = {};
  ReadProgramIni("Advance", "AllowStandardUserSetAdvance", "1", value, sizeof value);
  // Only the exact text "1" sets a flag; "01" or "yes" leaves it 0.
  m_AllowStandardUserSetAdvance = std::strcmp(value, "1") == 0 ? 1 : 0;
  ReadProgramIni("Advance", "AllowStandardUserSetProfile", "0", value, sizeof value);
  m_AllowStandardUserSetProfile = std::strcmp(value, "1") == 0 ? 1 : 0;
  m_bBound = Bind();
  std::memset(&m_Request, 0, sizeof m_Request);
}

CRegistryProxy::CRegistryProxy(int allowStandardUserSetAdvance, int allowStandardUserSetProfile)
    : m_AllowStandardUserSetAdvance(allowStandardUserSetAdvance),
      m_AllowStandardUserSetProfile(allowStandardUserSetProfile) {
  m_bBound = Bind();
}

CRegistryProxy::~CRegistryProxy() { Close(); }

// Members are assigned only after every step has succeeded, so a failed bind leaves the proxy
// unbound with its temporary handle and string already freed. Returns 1 when bound, 0 otherwise.
int CRegistryProxy::Bind() {
  Close();
  char* binding = nullptr;
  if (RpcStringBindingComposeA(nullptr, "ncalrpc", nullptr, "//.//KorvelRegistry", nullptr, &binding) != RPC_S_OK)
    return 0;
  RPC_BINDING_HANDLE handle = nullptr;
  if (RpcBindingFromStringBindingA(binding, &handle) != RPC_S_OK) {
    RpcStringFreeA(&binding);
    return 0;
  }
  // Only a definite "not listening" rejects the binding; another status from the query keeps it,
  // and the later call shows whether it works.
  if (RpcBindingSetAuthInfoA(handle, nullptr, RPC_C_AUTHN_LEVEL_CONNECT, RPC_C_AUTHN_WINNT, nullptr,
                             RPC_C_AUTHZ_NONE) != RPC_S_OK ||
      RpcMgmtIsServerListening(handle) == RPC_S_NOT_LISTENING) {
    RpcBindingFree(&handle);
    RpcStringFreeA(&binding);
    return 0;
  }
  m_pStringBinding = binding;
  m_hBinding = handle;
  m_bBound = 1;
  return 1;
}

void CRegistryProxy::Close() {
  // Makes Close harmless to repeat, and lets Bind call it first so that rebinding releases the old
  // handle and string.
  if (!m_bBound) return;
  RpcStringFreeA(&m_pStringBinding);
  // Another proxy may have published its own handle since, so the global is cleared only when it
  // is ours. The comparison must come before RpcBindingFree, which sets m_hBinding to null.
  if (g_hRegistryBinding == m_hBinding) g_hRegistryBinding = nullptr;
  if (m_hBinding) RpcBindingFree(&m_hBinding);
  m_bBound = 0;
}

int CRegistryProxy::MayUseService() const { return (g_bAdministrator || m_AllowStandardUserSetAdvance == 1) ? 1 : 0; }

RPC_STATUS CRegistryProxy::Listening() {
  // Binding is retried here, so a service started after this proxy was constructed is still found.
  if (!m_bBound) Bind();
  if (!m_bBound) return RPC_S_NOT_LISTENING;
  // The stub calls through the interface's one global handle: it is this
  // proxy's binding while this proxy sends.
  g_hRegistryBinding = m_hBinding;
  return RpcMgmtIsServerListening(m_hBinding);
}

bool CRegistryProxy::Send() {
  RPC_STATUS listening = Listening();
  if (listening == RPC_S_NOT_LISTENING || !m_bBound) return false;
  return ExecuteRegistryRequest(sizeof m_Request, reinterpret_cast<const BYTE*>(&m_Request)) == RPC_S_OK;
}

template <class Pack, class Done>
LSTATUS CRegistryProxy::Forward(LSTATUS local, BYTE opcode, Pack pack, Done done) {
  // Any local error, not just access denied, goes on to the service. For example, a SetValue
  // refused with 5 returns 0 if the value then reads back as asked, and 5 otherwise.
  if (local == ERROR_SUCCESS) return ERROR_SUCCESS;
  if (!MayUseService()) return local;
  RegistryRequestWriter writer(&m_Request, opcode);
  // A change that does not fit one request, or that never reached the
  // service, is reported with the local error: nothing was written.
  if (!pack(writer) || !writer.ok()) return local;
  // The read-back runs only after a successful send, so a state that already matched is not
  // credited to a request that never went out.
  return Send() && done() ? ERROR_SUCCESS : local;
}

namespace {

// What the service left, read back with the caller's own (read) rights.
std::string FullPath(LPCSTR keyPath, LPCSTR subKey) {
  std::string path = keyPath ? keyPath : "";
  // "A\B" and "C" give "A\B\C"; an empty keyPath gives just "C", with no leading backslash.
  if (subKey && *subKey) path += (path.empty() ? "" : "\\") + std::string(subKey);
  return path;
}

bool KeyPresent(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The value as stored: true when it is there with exactly `type` and these
// bytes (`data` null: when it is not there at all).
bool ValueReads(HKEY root, LPCSTR keyPath, LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  // With no key there can be no value, which is what a delete wants to see (data null) and a
  // failure for a write.
  if (RegOpenKeyExA(root, keyPath ? keyPath : "", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return !data;
  DWORD storedType = 0;
  DWORD storedSize = 0;
  // The first query passes no buffer and fetches only the size; ERROR_FILE_NOT_FOUND from it is
  // the proof of a deleted value.
  LSTATUS rc = RegQueryValueExA(key, name, nullptr, &storedType, nullptr, &storedSize);
  std::vector<BYTE> stored(storedSize);
  if (rc == ERROR_SUCCESS && storedSize)
    rc = RegQueryValueExA(key, name, nullptr, &storedType, stored.data(), &storedSize);
  RegCloseKey(key);
  if (!data) return rc == ERROR_FILE_NOT_FOUND;
  return rc == ERROR_SUCCESS && storedType == type && storedSize == size &&
         (size == 0 || std::memcmp(stored.data(), data, size) == 0);
}

// The adapter whose driver key is `instance` ("{class guid}\NNNN"), as the
// configuration manager sees it: 1 enabled, 0 disabled, -1 when no present
// adapter has that key.
int AdapterEnabledState(LPCSTR instance) {
  HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVCLASS_NET, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return -1;
  int state = -1;
  SP_DEVINFO_DATA device{};
  // SetupDiEnumDeviceInfo fails unless cbSize is set beforehand.
  device.cbSize = sizeof device;
  for (DWORD i = 0; state < 0 && SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    char driver[256] = {};
    // The size is one less than the zeroed buffer, so the text stays terminated for the
    // case-insensitive comparison.
    if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_DRIVER, nullptr, reinterpret_cast<BYTE*>(driver),
                                           sizeof driver - 1, nullptr) ||
        lstrcmpiA(driver, instance) != 0)
      continue;
    ULONG status = 0;
    ULONG problem = 0;
    // The problem number counts only when DN_HAS_PROBLEM is set. An adapter with some other
    // problem, such as a driver that failed to start, still counts as enabled.
    if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) == CR_SUCCESS)
      state = (status & DN_HAS_PROBLEM) && problem == CM_PROB_DISABLED ? 0 : 1;
  }
  SetupDiDestroyDeviceInfoList(set);
  return state;
}

}  // namespace

// One write bit is enough: KEY_WRITE and KEY_ALL_ACCESS pass, KEY_READ does not.
static bool HasWriteRights(REGSAM access) {
  return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000u /*DELETE*/ |
                    0x00040000u /*WRITE_DAC*/ | 0x00080000u /*WRITE_OWNER*/)) != 0;
}

// Callers should start with *key null: a later local write on a null handle fails and is then
// forwarded, while a stale handle could hit another key.
LSTATUS CRegistryProxy::OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key) {
  LSTATUS local = RegOpenKeyExA(root, subKey, options, access, key);
  // Only a write open stands in for the service's later writes; a read open
  // that failed has nothing to read, so its error is the caller's to see.
  if (local != ERROR_SUCCESS && HasWriteRights(access) && MayUseService()) return ERROR_SUCCESS;
  return local;
}

// Only the path and hive are forwarded, not the class, options, access or security. The forwarded
// path fills in neither *key nor *disposition, so success does not by itself mean there is a
// handle.
LSTATUS CRegistryProxy::CreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                  REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* key, DWORD* disposition) {
  LSTATUS local = RegCreateKeyExA(root, subKey, reserved, keyClass, options, access, security, key, disposition);
  return Forward(
      local, REGISTRY_REQUEST_CREATE_KEY,
      [&](RegistryRequestWriter& w) { return w.String(subKey) && w.U32(RegistryHiveCode(root)); },
      [&] { return KeyPresent(root, FullPath(subKey, nullptr)); });
}

LSTATUS CRegistryProxy::SetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size,
                                 LPCSTR keyPath, HKEY root, BOOL encrypt) {
  CString encrypted;
  if (encrypt == 1 && IsRegistrySecretName(name)) {
    // The text ends at the first zero or at size, so unterminated data is not overrun: "abc" with
    // its zero and size 4 gives three characters.
    std::string text(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")),
                     data ? strnlen(reinterpret_cast<const char*>(data), size) : 0);
    // A secret the transform cannot take is not written, in the clear or
    // otherwise, locally or by the service.
    if (!EncryptProfileSecret(text.c_str(), &encrypted)) return ERROR_INVALID_DATA;
    // data now points into encrypted, which is declared at function level so that it outlives both
    // the local write and Forward. The new size leaves out the terminating zero.
    data = reinterpret_cast<const BYTE*>(encrypted.GetString());
    size = static_cast<DWORD>(encrypted.GetLength());
  }
  LSTATUS local = RegSetValueExA(key, name, reserved, type, data, size);
  // Forward runs both lambdas before it returns, so capturing by reference holds. The read-back
  // replaces null data with "", because ValueReads takes null to mean that the value must be
  // absent.
  return Forward(
      local, REGISTRY_REQUEST_SET_VALUE,
      [&](RegistryRequestWriter& w) {
        return w.String(keyPath) && w.String(name) && w.U32(type) && w.Blob(data, size) && w.U32(size) &&
               w.U32(RegistryHiveCode(root));
      },
      [&] { return ValueReads(root, keyPath, name, type, data ? data : reinterpret_cast<const BYTE*>(""), size); });
}

LSTATUS CRegistryProxy::QueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size,
                                   BOOL decrypt) {
  // Saved now because the query overwrites *size with the stored length.
  const DWORD capacity = size ? *size : 0;
  LSTATUS local = RegQueryValueExA(key, name, reserved, type, data, size);
  // Only what was read is decrypted: after a failed query the buffer holds
  // nothing of the value.
  if (local != ERROR_SUCCESS || decrypt != 1 || !IsRegistrySecretName(name) || !data || !size || capacity == 0)
    return local;
  std::string stored(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), *size));
  CString plain = DecryptProfileSecret(stored.c_str());
  DWORD length = static_cast<DWORD>(plain.GetLength());
  // With a capacity of 8 and a plain text of 10 characters, 7 are copied, data[7] gets the zero
  // and *size becomes 7. The earlier test for capacity 0 keeps the subtraction from wrapping.
  if (length > capacity - 1) length = capacity - 1;  // the text and its zero stay inside the caller's buffer
  std::memcpy(data, plain.GetString(), length);
  data[length] = 0;
  *size = length;
  return local;
}

// The request carries no hive code and the read-back looks under HKEY_LOCAL_MACHINE, so keyPath
// must be relative to that hive. DeleteKey and DeleteTree share this rule.
LSTATUS CRegistryProxy::DeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath) {
  LSTATUS local = RegDeleteValueA(key, name);
  return Forward(
      local, REGISTRY_REQUEST_DELETE_VALUE, [&](RegistryRequestWriter& w) { return w.String(keyPath) && w.String(name); },
      [&] { return ValueReads(HKEY_LOCAL_MACHINE, keyPath, name, 0, nullptr, 0); });
}

LSTATUS CRegistryProxy::DeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  // RegDeleteKeyA refuses a key that still has subkeys; DeleteTree is the call for those.
  LSTATUS local = RegDeleteKeyA(key, subKey);
  return Forward(
      local, REGISTRY_REQUEST_DELETE_KEY, [&](RegistryRequestWriter& w) { return w.String(keyPath) && w.String(subKey); },
      [&] { return !KeyPresent(HKEY_LOCAL_MACHINE, FullPath(keyPath, subKey)); });
}

LSTATUS CRegistryProxy::DeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  LSTATUS local = SHDeleteKeyA(key, subKey);
  // Checking the top key is enough, since a key cannot be gone while its subkeys remain.
  return Forward(
      local, REGISTRY_REQUEST_DELETE_TREE, [&](RegistryRequestWriter& w) { return w.String(keyPath) && w.String(subKey); },
      [&] { return !KeyPresent(HKEY_LOCAL_MACHINE, FullPath(keyPath, subKey)); });
}

LSTATUS CRegistryProxy::SetAdapterEnabled(LPCSTR instance, DWORD enable) {
  RPC_STATUS listening = Listening();
  if (listening == RPC_S_NOT_LISTENING || !m_bBound) return listening;
  RegistryRequestWriter w(&m_Request, REGISTRY_REQUEST_SET_ADAPTER_ENABLED);
  // An instance too long for the request is refused before anything is sent.
  if (!w.String(instance) || !w.U32(enable)) return ERROR_INVALID_PARAMETER;
  const RPC_STATUS sent = ExecuteRegistryRequest(sizeof m_Request, reinterpret_cast<const BYTE*>(&m_Request));
  if (sent != RPC_S_OK) return sent;
  // The service's procedure gives no result: a switch it refused (a user
  // who may not switch adapters, an instance that is no adapter) shows only
  // in the adapter's state, which is read back as every forwarded change is.
  const int state = AdapterEnabledState(instance);
  if (state < 0) return ERROR_FILE_NOT_FOUND;
  // Any nonzero enable is compared as 1: with enable 2, state 1 gives RPC_S_OK and state 0 gives
  // ERROR_ACCESS_DENIED.
  return state == (enable ? 1 : 0) ? RPC_S_OK : ERROR_ACCESS_DENIED;
}

}  // namespace corvina
