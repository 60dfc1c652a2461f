// Registry access of the soft-AP utility. Every write goes through the one
// registry client that the application owns: the call is made locally and,
// when that fails, the same operation is sent to the outside registry
// service "KorvelRegistry" (the station utility's request and client with no
// administrator gate and no value encryption of its own). A write is
// reported as done only when it was done locally or the request reached the
// service; a refused read open reports its error.
#pragma once

#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "station/device/RegistryProxy.h"

namespace belvane {

// Makes the soft-AP's client: the service fallback for every failed write.
corvina::CRegistryProxy* CreateRegistryClient();

// The forwarders every soft-AP source file reaches the client through.
// Writes name their key path for the service; the hive is HKLM.
LSTATUS ApRegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
LSTATUS ApRegSetValue(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD length, LPCSTR keyPath,
                      HKEY hive = HKEY_LOCAL_MACHINE);
LSTATUS ApRegCreateKey(HKEY root, LPCSTR subKey, REGSAM access, HKEY* key);
LSTATUS ApRegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath);
// A REG_SZ value written without its terminating zero, as every soft-AP
// text and number is stored.
LSTATUS ApRegSetText(HKEY key, LPCSTR name, LPCSTR text, LPCSTR keyPath, HKEY hive = HKEY_LOCAL_MACHINE);
LSTATUS ApRegSetNumber(HKEY key, LPCSTR name, long number, LPCSTR keyPath);
// Reads a value into a zeroed buffer of `size` bytes (at most size - 1 of
// them are the value's); the result of RegQueryValueEx.
LSTATUS ApRegReadText(HKEY key, LPCSTR name, char* out, DWORD size);
void ApRegCloseKey(HKEY key);

// The readers of the adapter's stored values. Each reads into a zeroed
// 1024-byte buffer; false when the value does not read (a null key reads
// nothing).
// A number as the C library's decimal conversion sees the text.
bool ApRegReadNumber(HKEY key, LPCSTR name, long* out);
bool ApRegReadString(HKEY key, LPCSTR name, CString* out);
// The strings of a REG_MULTI_SZ value, in order, up to the first empty one.
std::vector<std::string> ApRegReadList(HKEY key, LPCSTR name);
// A number of the adapter's class key, which it opens for reading itself.
bool ReadClassKeyNumber(LPCSTR name, long* out);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ApRegistryGlobals {
  static constexpr char kProgram[] = "Belvane";
  // The application's client; null before the application made it (the
  // forwarders then make the local call alone).
  corvina::CRegistryProxy* g_pRegistryClient_ = nullptr;
  // Settings-file [AuthEncry] EncryptedPassword equals "1" (default "1"):
  // stored secrets go through the transform (EncryptSecret).
  int g_bEncryptedPasswords_ = 1;
};
AFX_PROCESS_GLOBAL(ApRegistryGlobals, g_pRegistryClient)
AFX_PROCESS_GLOBAL(ApRegistryGlobals, g_bEncryptedPasswords)
#define g_pRegistryClient g_pRegistryClient_()
#define g_bEncryptedPasswords g_bEncryptedPasswords_()

// Stored secrets (WPAPSK, WEPKey1-4, RadiusKey) pass through the outside
// transform KvEncrypt.dll beside the executable, under the station's rule
// (corvina::EncryptStoredSecret): while g_bEncryptedPasswords is 1 a secret
// is never stored in the clear, and one the transform cannot take (library
// or export missing, longer than 255 characters, given back unchanged) is
// refused (FALSE, *out untouched); with it 0 the text is stored as given. An
// empty text stays empty.
BOOL EncryptSecret(const char* text, CString* out);
// The text given back by KV_Decrypt, or the stored text unchanged when the
// library is missing.
CString DecryptSecret(const char* text);

}  // namespace belvane
