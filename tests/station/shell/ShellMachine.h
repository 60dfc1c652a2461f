// A simulated machine with the station utility installed: the program is
// registered, its ini beside the executable and the shipped English language
// file under it, so windows carry the titles their users see.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Registry.h"
#include "platform/testing/CorvinaSetup.h"
#include "platform/testing/Host.h"
#include "station/shell/CorvinaApp.h"
#include "station/device/StationProfile.h"
#include "station/device/WpsCredentials.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/HideDlg.h"
#include "station/shell/ShellGlobals.h"

namespace shelltest {

class ShellMachine {
 public:
  explicit ShellMachine(const std::string& overlay = "", const std::string& ini = kvtest::DefaultCorvinaIni())
      : host_(overlay) {
    kvtest::RegisterCorvina(&corvina::CorvinaMain);
    kvtest::InstallCorvinaFiles(host_, ini, "");
  }

  kvtest::Host& host() { return host_; }
  sim::Disk& disk() { return host_.machine().Get<sim::Disk>(); }
  sim::Registry& registry() { return host_.machine().Get<sim::Registry>(); }
  std::shared_ptr<sim::Adapter> adapter() { return host_.machine().Get<sim::Adapters>().First(); }
  std::string classKey() { return sim::Adapters::ClassKeyPath(*adapter()); }

  kvtest::ProcessRef Start(const std::string& args = "-s", const sim::StartOptions& options = WithExeFolder()) {
    auto p = host_.Start("Corvina", args, options);
    host_.RunUntilIdle();
    return p;
  }

  static sim::StartOptions WithExeFolder() {
    sim::StartOptions o;
    o.currentDirectory = "C:\\Program Files\\Korvel";
    return o;
  }

  // Reads something of the running utility on its own UI thread.
  template <class F>
  auto Read(const kvtest::ProcessRef& p, F f) {
    decltype(f()) result{};
    host_.RunOn(p, [&] { result = f(); });
    return result;
  }

 private:
  kvtest::Host host_;
};

// Queues and runs a connect to the default air's WPA2-PSK network "HomeNet"
// as the survey's Connect would; call it on the utility's own thread.
inline void QueueHomeNetConnect() {
  using namespace corvina;
  _STATION_PROFILE* r = AllocConnectRecord();
  SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>("HomeNet"), 7);
  r->NetworkType = 1;
  r->AuthMode = 7;
  r->CipherMode = 6;
  SetRecordPsk(r, "correct horse");
  r->WPAPSKLength = 13;
  r->ConnectNow = 1;
  if (g_pHideDlg->AddAction(ACTION_CONNECT, r)) g_pHideDlg->ActionExec();
}

// Fills the WPS credential table with one credential, in slot 0, from
// 00:11:22:33:44:02; call it on the utility's own thread.
inline void PutWpsCredential(const char* ssid, ULONG auth, ULONG encr, const char* key = "", ULONG keyIndex = 1) {
  using namespace corvina;
  std::memset(&WscCredentialTable, 0, sizeof WscCredentialTable);
  const ULONG count = 1;
  std::memcpy(WscCredentialTable.Raw, &count, 4);
  _WSC_CREDENTIAL c = {};
  c.SsidLength = static_cast<ULONG>(std::strlen(ssid));
  std::memcpy(c.Ssid, ssid, c.SsidLength);
  c.AuthType = auth;
  c.EncryType = encr;
  c.KeyIndex = keyIndex;
  c.KeyLength = static_cast<ULONG>(std::strlen(key));
  std::memcpy(c.Key, key, c.KeyLength);
  const BYTE mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x02};
  std::memcpy(c.MacAddress, mac, 6);
  std::memcpy(WscCredentialTable.Raw + 4, &c, sizeof c);
}

}  // namespace shelltest
