/*
 * Sends the soft-AP's registry opens, creates, writes and deletes through g_pRegistryClient when
 * it is set, and straight to the ANSI Win32 calls when it is null. Text and number writes funnel
 * into ApRegSetValue. The value readers funnel into ApRegReadText, which queries the registry
 * directly on a key the caller has already opened. The secret helpers delegate to the station's
 * transform and add only this program's switch.
 */
#include "softap/ApRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "softap/ApDriverRequests.h"
#include "station/device/OsHelpers.h"
#include "station/device/ProfileStore.h"

namespace belvane {

corvina::CRegistryProxy* CreateRegistryClient() {
  // Any user of the soft-AP may have its writes carried out by the service:
  // the utility itself runs only for administrators.
  return new corvina::CRegistryProxy(1, 0);
}

LSTATUS ApRegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key) {
  if (g_pRegistryClient) return g_pRegistryClient->OpenKey(root, subKey, options, access, key);
  return RegOpenKeyExA(root, subKey, options, access, key);
}

LSTATUS ApRegSetValue(HKEY key, LPCSTR name, DWORD type, const BYTE* data, DWORD length, LPCSTR keyPath, HKEY hive) {
  if (g_pRegistryClient) return g_pRegistryClient->SetValue(key, name, 0, type, data, length, keyPath, hive, FALSE);
  return RegSetValueExA(key, name, 0, type, data, length);
}

LSTATUS ApRegCreateKey(HKEY root, LPCSTR subKey, REGSAM access, HKEY* key) {
  DWORD disposition = 0;
  if (g_pRegistryClient)
    return g_pRegistryClient->CreateKey(root, subKey, 0, nullptr, 0, access, nullptr, key, &disposition);
  return RegCreateKeyExA(root, subKey, 0, nullptr, 0, access, nullptr, key, &disposition);
}

LSTATUS ApRegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath) {
  if (g_pRegistryClient) return g_pRegistryClient->DeleteValue(key, name, keyPath);
  return RegDeleteValueA(key, name);
}

LSTATUS ApRegSetText(HKEY key, LPCSTR name, LPCSTR text, LPCSTR keyPath, HKEY hive) {
  return ApRegSetValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(std::strlen(text)), keyPath, hive);
}

LSTATUS ApRegSetNumber(HKEY key, LPCSTR name, long number, LPCSTR keyPath) {
  char text[16];
  // On Windows a long has 32 bits, so the longest text is "-2147483648", 11 characters and a zero,
  // which fits in the 16 bytes.
  std::snprintf(text, sizeof text, "%ld", number);
  return ApRegSetText(key, name, text, keyPath);
}

LSTATUS ApRegReadText(HKEY key, LPCSTR name, char* out, DWORD size) {
  std::memset(out, 0, size);
  // Holding back one byte keeps the final zero from the memset, so text stored without a
  // terminator still ends properly. A value longer than size - 1 fails with ERROR_MORE_DATA. The
  // size must be at least 1, or this subtraction wraps.
  DWORD got = size - 1;
  return RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &got);
}

void ApRegCloseKey(HKEY key) {
  // Accepting null lets callers close a handle whose open failed without testing it first.
  if (key) RegCloseKey(key);
}

namespace {

constexpr DWORD kValueBuffer = 1024;

}  // namespace

// On false *out keeps its old content, so a caller can preload a default. Text without leading
// digits counts as read and gives 0.
bool ApRegReadNumber(HKEY key, LPCSTR name, long* out) {
  char text[kValueBuffer];
  if (!key || ApRegReadText(key, name, text, sizeof text) != ERROR_SUCCESS) return false;
  *out = atol(text);
  return true;
}

bool ApRegReadString(HKEY key, LPCSTR name, CString* out) {
  char text[kValueBuffer];
  if (!key || ApRegReadText(key, name, text, sizeof text) != ERROR_SUCCESS) return false;
  *out = text;
  return true;
}

// The bytes "a", 0, "b", 0, 0 give two items. A value that does not read gives the same empty list
// as an empty value.
std::vector<std::string> ApRegReadList(HKEY key, LPCSTR name) {
  std::vector<std::string> items;
  char data[kValueBuffer];
  if (!key || ApRegReadText(key, name, data, sizeof data) != ERROR_SUCCESS) return items;
  // The buffer's last byte stays zero, so the walk ends inside it.
  for (const char* p = data; p < data + sizeof data && *p; p += std::strlen(p) + 1) items.emplace_back(p);
  return items;
}

bool ReadClassKeyNumber(LPCSTR name, long* out) {
  HKEY key = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool read = ApRegReadNumber(key, name, out);
  ApRegCloseKey(key);
  return read;
}

BOOL EncryptSecret(const char* text, CString* out) {
  return corvina::EncryptStoredSecret(text, g_bEncryptedPasswords ? TRUE : FALSE, out);
}

CString DecryptSecret(const char* text) { return corvina::DecryptStoredSecret(text); }

}  // namespace belvane
