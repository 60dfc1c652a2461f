/*
 * Writes the registry entries that name the extension's two DLLs, one under the COM class and one
 * under the adapter's class key. Register runs the whole sequence: it finds the system folder,
 * adds whichever key is absent, and restarts the adapter only after adding the adapter's own.
 */
#include "station/device/IhvRegistration.h"

#include <cstring>

#include "station/device/AdapterDiscovery.h"

namespace corvina {

const CString g_IhvUiClassId("{73407EDC-77F8-4183-9F20-D35867E6FEF2}");
const CString g_IhvUiName("Korvel IHV Extension UI");
const CString g_IhvServiceName("Korvel IHV service");

CString GetSystemFolder() {
  char folder[261] = {};
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  // On a buffer that is too small the call returns the size it needs, so a result of 261 or more
  // is a failure like 0; both give an empty string.
  if (n == 0 || n >= sizeof folder) folder[0] = 0;
  return CString(folder);
}

namespace {

// Tests by opening for read, so a key that exists but may not be read also counts as absent.
bool Opens(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::string UiKeyPath() { return std::string("CLSID\\") + g_IhvUiClassId.str(); }
// Built at each call from g_AdapterClassKey, so adapter discovery must have filled that in first.
std::string AdapterExtensionPath() { return std::string(g_AdapterClassKey) + "\\Ndi\\IHVExtensions"; }

}  // namespace

LSTATUS CIhvRegistrar::SetText(HKEY key, const char* name, const std::string& text, const std::string& path,
                               HKEY root) {
  return m_Proxy.SetValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size()), path.c_str(), root, 0);
}

int CIhvRegistrar::IsUiExtensionRegistered() { return Opens(HKEY_CLASSES_ROOT, UiKeyPath()) ? 1 : 0; }

int CIhvRegistrar::IsAdapterExtensionRegistered() {
  return Opens(HKEY_LOCAL_MACHINE, AdapterExtensionPath()) ? 1 : 0;
}

void CIhvRegistrar::RegisterUiExtension() {
  const std::string path = UiKeyPath();
  HKEY key = nullptr;
  if (m_Proxy.CreateKey(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The empty name addresses the key's default value, which for a COM class holds its display
  // name.
  SetText(key, "", g_IhvUiName.str(), path, HKEY_CLASSES_ROOT);
  if (key) RegCloseKey(key);

  const std::string server = path + "\\InprocServer32";
  key = nullptr;
  if (m_Proxy.CreateKey(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  SetText(key, "", m_SystemFolder.str() + "\\KVEXTUI.DLL", server, HKEY_CLASSES_ROOT);
  SetText(key, "ThreadingModel", "Both", server, HKEY_CLASSES_ROOT);
  if (key) RegCloseKey(key);
}

void CIhvRegistrar::RegisterAdapterExtension() {
  const std::string path = AdapterExtensionPath();
  HKEY key = nullptr;
  if (m_Proxy.CreateKey(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  SetText(key, "ExtensibilityDLL", m_SystemFolder.str() + "\\KVIHV.dll", path, HKEY_LOCAL_MACHINE);
  SetText(key, "UIExtensibilityCLSID", g_IhvUiClassId.str(), path, HKEY_LOCAL_MACHINE);
  SetText(key, "GroupName", g_IhvServiceName.str(), path, HKEY_LOCAL_MACHINE);
  const DWORD oui = 0x4096;
  m_Proxy.SetValue(key, "AdapterOUI", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&oui), sizeof oui, path.c_str(),
                   HKEY_LOCAL_MACHINE, 0);
  if (key) RegCloseKey(key);
}

void CIhvRegistrar::RestartAdapter() {
  // The adapter is named by the part of the path from the first brace on: a path such as
  // A\{B}\0001 gives {B}\0001. Without a brace nothing is restarted.
  const char* brace = std::strchr(g_AdapterClassKey, '{');
  if (!brace) return;
  m_Proxy.SetAdapterEnabled(brace, 0);
  m_Proxy.SetAdapterEnabled(brace, 1);
}

void CIhvRegistrar::Register() {
  // Must come before the two registrations, which build their DLL paths from this member.
  m_SystemFolder = GetSystemFolder();
  if (!IsUiExtensionRegistered()) RegisterUiExtension();
  // A later run finds the key and skips both steps, so the adapter is not restarted each time.
  if (!IsAdapterExtensionRegistered()) {
    RegisterAdapterExtension();
    RestartAdapter();
  }
}

}  // namespace corvina
