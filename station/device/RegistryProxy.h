// Registry access of the station utility that may need write rights.
//
// Every call is made locally first. A write refused locally is sent, when
// the user may change adapter settings (an administrator, or
// [Advance] AllowStandardUserSetAdvance=1), as a 1024-byte request to the
// outside registry service over local RPC, which carries it out with its own
// rights. A write is reported as done only when it was done locally or the
// request reached the service. Values with secret names are encrypted on the
// way in and decrypted on the way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

enum REGISTRY_REQUEST_OPCODE : BYTE {
  REGISTRY_REQUEST_SET_VALUE = 1,
  REGISTRY_REQUEST_CREATE_KEY = 2,
  REGISTRY_REQUEST_DELETE_KEY = 3,
  REGISTRY_REQUEST_DELETE_VALUE = 4,
  REGISTRY_REQUEST_DELETE_TREE = 5,
  REGISTRY_REQUEST_SET_ADAPTER_ENABLED = 6,
};

// One request as the service receives it: opcode, argument count, then each
// argument as a u32 little-endian length and its bytes; zero to the end.
struct _REGISTRY_REQUEST {
  BYTE Opcode;
  BYTE ArgumentCount;
  BYTE Arguments[1022];
};
static_assert(sizeof(_REGISTRY_REQUEST) == 1024);
static_assert(offsetof(_REGISTRY_REQUEST, Arguments) == 2);

// Packs the arguments of one request; refuses (false) an argument that would
// not fit, so that a request is never sent in part.
class RegistryRequestWriter {
 public:
  RegistryRequestWriter(_REGISTRY_REQUEST* request, BYTE opcode);
  bool String(const char* text);  // its bytes and the terminating zero
  bool Blob(const void* data, DWORD length);
  bool U32(DWORD value);
  bool ok() const { return m_bOk; }

 private:
  _REGISTRY_REQUEST* m_pRequest;
  size_t m_Used = 0;
  bool m_bOk = true;
};

// Value names whose data is stored encrypted (names match exactly).
extern const char* const RegistrySecretValueNames[12];
bool IsRegistrySecretName(const char* name);

// Hive codes of the request: HKCR 1, HKCU 2, HKU 3, HKCC 4, HKLM and any
// other root 0.
DWORD RegistryHiveCode(HKEY root);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct RegistryProxyGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The interface's one binding handle and its client stub (procedure 9).
  RPC_BINDING_HANDLE g_hRegistryBinding_ = nullptr;
};
AFX_PROCESS_GLOBAL(RegistryProxyGlobals, g_hRegistryBinding)
#define g_hRegistryBinding g_hRegistryBinding_()
extern const RPC_IF_ID RegistryServiceInterface;
RPC_STATUS ExecuteRegistryRequest(long size, const BYTE* request);

class CRegistryProxy {
 public:
  // Reads both flags from the program ini and binds.
  CRegistryProxy();
  // Takes the flags as given (the program ini is not read).
  CRegistryProxy(int allowStandardUserSetAdvance, int allowStandardUserSetProfile);
  ~CRegistryProxy();
  CRegistryProxy(const CRegistryProxy&) = delete;
  CRegistryProxy& operator=(const CRegistryProxy&) = delete;

  int Bind();
  void Close();
  int MayUseService() const;

  // A write open refused locally reports 0 with *key untouched while the
  // service may be used, so that later writes on that key reach it; a read
  // open always reports the local result.
  LSTATUS OpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
  LSTATUS OpenKey(HKEY root, LPCSTR subKey, REGSAM access, HKEY* key) { return OpenKey(root, subKey, 0, access, key); }
  LSTATUS CreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                    LPSECURITY_ATTRIBUTES security, HKEY* key, DWORD* disposition);
  // `keyPath` and `root` name the key for a forwarded write; `encrypt`:
  // a secret value is encrypted on the way in.
  LSTATUS SetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size, LPCSTR keyPath,
                   HKEY root, BOOL encrypt);
  LSTATUS SetValue(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD size, LPCSTR keyPath, HKEY root,
                   BOOL encrypt) {
    return SetValue(key, name, 0, type, data, size, keyPath, root, encrypt);
  }
  // `decrypt`: a secret value that was read is decrypted on the way out; a
  // failed query leaves the buffer as the registry left it.
  LSTATUS QueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt);
  LSTATUS QueryValue(HKEY key, LPCSTR name, DWORD* type, BYTE* data, DWORD* size, BOOL decrypt) {
    return QueryValue(key, name, nullptr, type, data, size, decrypt);
  }
  LSTATUS DeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath);
  LSTATUS DeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath);
  LSTATUS DeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath);
  // Asks the service to disable (0) or enable (1) an adapter instance
  // ("{class guid}\NNNN"); RPC_S_OK once the adapter is in that state, the
  // listening status when nothing was sent, the call's error when it failed,
  // ERROR_FILE_NOT_FOUND when no present adapter has that instance, and
  // ERROR_ACCESS_DENIED when the service did not switch it.
  LSTATUS SetAdapterEnabled(LPCSTR instance, DWORD enable);
  LSTATUS CloseKey(HKEY key) { return key ? RegCloseKey(key) : ERROR_INVALID_HANDLE; }

  int m_bBound = 0;
  char* m_pStringBinding = nullptr;
  RPC_BINDING_HANDLE m_hBinding = nullptr;
  int m_AllowStandardUserSetAdvance = 0;
  int m_AllowStandardUserSetProfile = 0;
  _REGISTRY_REQUEST m_Request = {};

 private:
  RPC_STATUS Listening();
  // Sends the packed request; true when the service received it.
  bool Send();
  // The common end of a failed local write. The service's procedure gives
  // no result, so `done` reads back whether the change is there: a request
  // the service refused is reported with the local error, not taken for
  // done.
  template <class Pack, class Done>
  LSTATUS Forward(LSTATUS local, BYTE opcode, Pack pack, Done done);
};

}  // namespace corvina
