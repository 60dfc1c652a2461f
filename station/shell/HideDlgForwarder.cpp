// The hidden window's registry forwarders handed to the Native WiFi layer,
// so that the WAPI settings a connect writes take the same road as a page's
// change: a standard user allowed to change adapter settings gets them
// through the registry service.
#include "station/shell/HideDlg.h"

namespace corvina {

RegistryForwarder CHideDlg::WapiRegistryForwarder() {
  RegistryForwarder f;
  f.CreateKey = [this](HKEY hive, const char* path, REGSAM access, HKEY* key) {
    return RegCreateKey(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, nullptr);
  };
  f.SetValue = [this](HKEY hive, const char* path, HKEY key, const char* name, DWORD type, const BYTE* data,
                      DWORD size) { return RegSetValue(key, name, 0, type, data, size, path, hive, FALSE); };
  return f;
}

}  // namespace corvina
