// Registration of the adapter's Native WiFi IHV extension and its
// user-interface extension. Nothing in the station utility invokes it.
#pragma once

#include <string>

#include "platform/Afx.h"
#include "station/device/RegistryProxy.h"

namespace corvina {

// Names the registration writes; fixed, so every process may share them.
extern const CString g_IhvUiClassId;
extern const CString g_IhvUiName;
extern const CString g_IhvServiceName;

// The system folder (GetSystemDirectoryA).
CString GetSystemFolder();

class CIhvRegistrar {
 public:
  explicit CIhvRegistrar(CRegistryProxy& proxy) : m_Proxy(proxy) {}

  // Registers what is missing; restarts the adapter after registering its
  // extension so that the driver reloads with it.
  void Register();
  int IsUiExtensionRegistered();
  int IsAdapterExtensionRegistered();
  void RegisterUiExtension();
  void RegisterAdapterExtension();
  void RestartAdapter();

  CString m_SystemFolder;

 private:
  LSTATUS SetText(HKEY key, const char* name, const std::string& text, const std::string& path, HKEY root);
  CRegistryProxy& m_Proxy;
};

}  // namespace corvina
