// The test thread as the soft-AP utility's process, with discovery's
// globals set for the machine's one adapter, for tests of the utility's
// functions on their own.
#pragma once

#include <cstdio>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/UiStr.h"
#include "station/device/OsHelpers.h"
#include "tests/softap/ApMachine.h"

namespace aptest {

class AttachedAp {
 public:
  explicit AttachedAp(const std::string& overlay = "", const std::string& ini = kvtest::DefaultBelvaneIni())
      : m(overlay, ini) {
    sim::StartOptions o;
    o.currentDirectory = "C:\\Program Files\\Korvel";
    m.host().AttachAs("Belvane", o);
    corvina::GetOsKind();
    std::snprintf(belvane::DeviceIoPath, sizeof belvane::DeviceIoPath, "\\\\.\\%s",
                  m.adapter()->config().instanceId.c_str());
    std::snprintf(belvane::g_AdapterClassKeyPath, sizeof belvane::g_AdapterClassKeyPath,
                  "System\\CurrentControlSet\\Control\\Class\\%s", m.adapter()->DriverKeyName().c_str());
    belvane::g_bHtSupported = 1;
    belvane::g_b5GHzSupported = 1;
    belvane::g_ChipKind = 6;
    belvane::g_bMatchedUsb = 0;
    belvane::g_bRegion24Settable = 1;
    belvane::g_bRegion5Settable = 1;
    belvane::g_bRadioOn = 1;
    belvane::g_UiStr.Load();
  }
  ~AttachedAp() {
    belvane::FlushApPendingSets();
    delete belvane::g_pRegistryClient;
    belvane::g_pRegistryClient = nullptr;
    m.host().Detach();
  }
  // Writes a class-key value as the utility stores it (no terminating zero).
  void SetClassValue(const std::string& name, const std::string& text) {
    m.registry().SetString(m.classKey(), name, text, false);
  }

  ApMachine m;
};

}  // namespace aptest
