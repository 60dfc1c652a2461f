/*
 * Passes registry calls on to the window behind g_pHideDlg, which is looked up anew on each call.
 * The class holds no state of its own, so a short-lived temporary works as well as a page that
 * inherits it, and a handle obtained through one object can be used through another.
 */
#include "station/profiles/RegistryForwarders.h"

#include "station/shell/HideDlg.h"

namespace corvina {

// Without the window `*key` is not written, so callers set their handle to nullptr beforehand and
// test it as well as the result.
LSTATUS CRegistryForwarders::RegOpenKey(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key) {
  return g_pHideDlg ? g_pHideDlg->RegOpenKey(root, subKey, options, access, key) : ERROR_INVALID_HANDLE;
}
LSTATUS CRegistryForwarders::RegSetValue(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                                         DWORD size, LPCSTR keyPath, HKEY root, BOOL encrypt) {
  // The path and root travel beside the handle, so the receiver can still name the key when the
  // handle is null.
  return g_pHideDlg ? g_pHideDlg->RegSetValue(key, name, reserved, type, data, size, keyPath, root, encrypt)
                    : ERROR_INVALID_HANDLE;
}
LSTATUS CRegistryForwarders::RegQueryValue(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                                           DWORD* size, BOOL decrypt) {
  // Without the window `data` and `size` keep what the caller put there; the result has to be
  // checked before either is used.
  return g_pHideDlg ? g_pHideDlg->RegQueryValue(key, name, reserved, type, data, size, decrypt)
                    : ERROR_INVALID_HANDLE;
}
LSTATUS CRegistryForwarders::RegCreateKey(HKEY root, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                          REGSAM access, LPSECURITY_ATTRIBUTES security, HKEY* key,
                                          DWORD* disposition) {
  return g_pHideDlg ? g_pHideDlg->RegCreateKey(root, subKey, reserved, keyClass, options, access, security, key,
                                               disposition)
                    : ERROR_INVALID_HANDLE;
}
LSTATUS CRegistryForwarders::RegDeleteValue(HKEY key, LPCSTR name, LPCSTR keyPath) {
  return g_pHideDlg ? g_pHideDlg->RegDeleteValue(key, name, keyPath) : ERROR_INVALID_HANDLE;
}
LSTATUS CRegistryForwarders::RegDeleteKey(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  return g_pHideDlg ? g_pHideDlg->RegDeleteKey(key, subKey, keyPath) : ERROR_INVALID_HANDLE;
}
LSTATUS CRegistryForwarders::RegDeleteTree(HKEY key, LPCSTR subKey, LPCSTR keyPath) {
  return g_pHideDlg ? g_pHideDlg->RegDeleteTree(key, subKey, keyPath) : ERROR_INVALID_HANDLE;
}

}  // namespace corvina
