// What the hidden window keeps callable beside the Native WiFi path: the
// WAPI certificate-mode start of the current connect record, the WMI watch
// of the driver's events and the driver's answer to whether the selected
// WPS credential is the connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/PellamStandIn.h"
#include "platform/sim/Wmi.h"
#include "station/device/StationProfile.h"
#include "station/device/WpsCredentials.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using shelltest::ShellMachine;
using namespace corvina;

namespace {

const BYTE kApBssid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
constexpr uint32_t kOidBssid = 0x0D010101;

// Switches the debug file on by replacing the 10 characters of "OpenFile=0". The default ini must
// contain them: otherwise find gives npos and replace throws.
std::string IniWithDebugFile() {
  std::string ini = kvtest::DefaultCorvinaIni();
  return ini.replace(ini.find("OpenFile=0"), 10, "OpenFile=1");
}

// Reads four bytes in the host's byte order. memcpy avoids an unaligned or wrongly typed access;
// the caller has to make sure that at + 4 lies within the vector.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

class WapiCertificateStart : public ::testing::Test {
 protected:
  WapiCertificateStart() : m_("", IniWithDebugFile()) {
    pellam().Install();
    p_ = m_.Start("-s");
  }
  sim::PellamStandIn& pellam() { return m_.host().machine().Get<sim::PellamStandIn>(); }
  // A WAPI certificate record becomes the current connection.
  void SetCurrentRecord(int wapiSupported) {
    m_.host().RunOn(p_, [wapiSupported] {
      g_bWapiSupported = wapiSupported;
      _STATION_PROFILE* r = AllocConnectRecord();
      // 7 is the length of "Lantana" without its terminator; the same length is expected in the
      // driver's record.
      SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>("Lantana"), 7);
      std::memcpy(r->Bssid, kApBssid, 6);
      r->NetworkType = 1;
      r->AuthMode = 0x200;
      r->CipherMode = 256;
      std::strcpy(r->UserCertPath, "C:\\Certs\\lantana-user.cer");
      std::strcpy(r->ASCertPath, "C:\\Certs\\lantana-as.cer");
      // The global pointer is passed by address and r is released right after, so the tests work
      // from g_pCurrentProfile alone.
      CopyConnectRecord(&g_pCurrentProfile, r);
      ReleaseConnectRecord(r);
    });
    // Empties the adapter's log, so BssidSets reports only what the next Start causes.
    m_.adapter()->ClearLog();
  }
  int Start() { return m_.Read(p_, [] { return g_pHideDlg->StartWAPICA(); }); }
  // Collects the data of set requests for the BSSID in log order; queries of the same OID are
  // skipped.
  std::vector<std::vector<uint8_t>> BssidSets() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& r : m_.adapter()->Log())
      if (r.set && sim::Adapter::QueryForm(r.oid) == kOidBssid) out.push_back(r.data);
    return out;
  }
  // Keeps only the certificate and configuration calls, so other library calls do not matter. The
  // list is not cleared between starts and therefore grows within a test.
  std::vector<std::string> CallsAfterStart() {
    auto calls = pellam().Calls();
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.find("X509") != std::string::npos || c.find("Acquire") != std::string::npos) out.push_back(c);
    return out;
  }

  // Declared before p_, so the process reference is destroyed first and the machine after it.
  ShellMachine m_;
  kvtest::ProcessRef p_;
};

TEST_F(WapiCertificateStart, LoadsBothCertificatesPointsTheDriverAtTheApAndHandsItsRecordOver) {
  SetCurrentRecord(1);
  EXPECT_EQ(Start(), 1);
  EXPECT_THAT(CallsAfterStart(), ElementsAre("WAPIAPILoadX509UserCertificate", "WAPIAPILoadX509ASCertificate",
                                             "WAPIAPIAcquireAccessAPConfigParam"));
  EXPECT_THAT(pellam().LoadedPaths(), ElementsAre("C:\\Certs\\lantana-user.cer", "C:\\Certs\\lantana-as.cer"));
  EXPECT_THAT(BssidSets(), ElementsAre(std::vector<uint8_t>(kApBssid, kApBssid + 6)));

  const std::vector<uint8_t> c = pellam().LastAccessPointConfig();
  // Stops the test on a wrong size, because the fixed offsets below are read without a bounds
  // check.
  ASSERT_EQ(c.size(), 17112u);
  EXPECT_EQ(U32At(c, 0), 2u);  // certificate mode
  // The SSID length stands at 4 and its text at 8; 32 bytes of room lead to the BSSID at 40.
  EXPECT_EQ(U32At(c, 4), 7u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data() + 8), 7), "Lantana");
  EXPECT_EQ(std::vector<uint8_t>(c.begin() + 40, c.begin() + 46), std::vector<uint8_t>(kApBssid, kApBssid + 6));
  EXPECT_EQ(c[48], 0x44);
  EXPECT_EQ(c[49], 20);
  // A count is followed by its list: the AKM list starts at 56 and has 64 bytes, room for 16
  // suites of 4 bytes, before the unicast count at 120.
  EXPECT_EQ(c[52], 1);                     // one AKM suite
  EXPECT_EQ(U32At(c, 56), 0x00147201u);
  EXPECT_EQ(c[120], 1);                    // one unicast suite
  EXPECT_EQ(U32At(c, 124), 0x00147201u);
  EXPECT_EQ(U32At(c, 188), 0x00147201u);   // multicast
  EXPECT_EQ(U32At(c, 452), 1u);            // infrastructure
  // In kHz. Channel 6 lies at 2407 + 5 * 6 = 2437 MHz.
  EXPECT_EQ(U32At(c, 456), 2437000u);      // the adapter's channel 6
  EXPECT_EQ(c[460], 1);                    // the user certificate as the library loaded it
  EXPECT_EQ(c[8916], 1);                   // and the authentication server's

  const std::string debug = m_.disk().ReadFile("C:\\Corvina_test.txt").value_or("<none>");
  EXPECT_THAT(debug, HasSubstr("StartWAPICA: 00-1A-2B-3C-4D-5E\r\n"));
}

TEST_F(WapiCertificateStart, NothingWithoutWapiOrWithoutBothCertificates) {
  struct Case {
    const char* name;
    int wapiSupported;
    // The library call made to fail, or empty for none. The expected calls end with this one,
    // since nothing may follow a refusal.
    const char* refusedExport;
    std::vector<std::string> calls;
  } cases[] = {
      {"no WAPI", 0, "", {}},
      {"user certificate", 1, "WAPIAPILoadX509UserCertificate", {"WAPIAPILoadX509UserCertificate"}},
      {"AS certificate", 1, "WAPIAPILoadX509ASCertificate",
       {"WAPIAPILoadX509UserCertificate", "WAPIAPILoadX509ASCertificate"}},
  };
  // Number of calls seen in earlier cases; each case compares only the tail. The second case
  // leaves 1, so the third skips one entry and expects the two after it.
  size_t before = 0;
  for (const Case& k : cases) {
    if (*k.refusedExport) pellam().SetResult(k.refusedExport, 0x0D);
    SetCurrentRecord(k.wapiSupported);
    EXPECT_EQ(Start(), 0) << k.name;
    const auto calls = CallsAfterStart();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()), k.calls) << k.name;
    before = calls.size();
    EXPECT_THAT(BssidSets(), IsEmpty()) << k.name;
    // Lifts the refusal again, or the third case would already stop at the user certificate.
    if (*k.refusedExport) pellam().SetResult(k.refusedExport, 0);
  }
}

TEST(WmiWatchStart, SubscribesTheHiddenWindowToTheDriversEvents) {
  ShellMachine m("", IniWithDebugFile());
  auto p = m.Start("-s");
  sim::Wmi& wmi = m.host().machine().Get<sim::Wmi>();
  EXPECT_EQ(wmi.Raise("KvWLANMessageEvent"), 0);  // the utility alone never subscribes
  EXPECT_EQ(m.Read(p, [] { return g_pHideDlg->StartWmiWatch(); }), 1);
  // A repeated start answers 1 as well. After both, there are 2 subscriptions in all, and the
  // event raised below still gives 1.
  EXPECT_EQ(m.Read(p, [] { return g_pHideDlg->StartWmiWatch(); }), 1);
  EXPECT_EQ(wmi.SubscriptionCount(), 2u);

  // The driver's message event clears a WEP key error (WM_APP+1 at the
  // hidden window).
  m.host().RunOn(p, [] {
    g_bFirstGenChip = 0;
    // Set to 1 first, so the 0 read below shows that the event was handled.
    g_bWepKeyError = 1;
  });
  EXPECT_EQ(wmi.Raise("KvWLANMessageEvent"), 1);
  // The event reaches the hidden window as a message, so the process has to run before the flag is
  // read.
  m.host().RunFor(10);
  EXPECT_EQ(m.Read(p, [] { return g_bWepKeyError; }), 0);

  const std::string debug = m.disk().ReadFile("C:\\Corvina_test.txt").value_or("<none>");
  EXPECT_THAT(debug, HasSubstr("Start to set window handle\r\n"));
  EXPECT_THAT(debug, HasSubstr("Event subscription done\r\n"));
}

TEST(WmiWatchStart, AMachineWithoutWmiGivesZero) {
  ShellMachine m("[wmi]\navailable=0\n");
  auto p = m.Start("-s");
  EXPECT_EQ(m.Read(p, [] { return g_pHideDlg->StartWmiWatch(); }), 0);
}

TEST(WpsConnectedByDriver, ComparesTheCredentialWithTheDriversLink) {
  ShellMachine m(
      "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsecurity=wpa2-psk\nkey=correct horse\n"
      "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsecurity=open\n");
  auto p = m.Start("-s");
  // Stores the credential and asks about index 0 within one Read, so each case is judged by its
  // own values.
  auto ask = [&](const char* ssid, ULONG auth, ULONG encr) {
    return m.Read(p, [&] {
      shelltest::PutWpsCredential(ssid, auth, encr);
      return IsWpsConnectedByDriver(0);
    });
  };
  // The same credential matches once the link is up, so this FALSE comes from the missing
  // connection alone.
  EXPECT_FALSE(ask("HomeNet", 0x0020, 0x0008)) << "not connected yet";
  m.host().RunOn(p, [] {
    shelltest::QueueHomeNetConnect();
  });
  m.host().RunFor(3000);
  // Without a link four of the five cases would pass for the wrong reason, so the test stops here.
  ASSERT_TRUE(m.adapter()->associated());
  // The first case matches the link; the others differ in cipher, authentication or network name.
  // "HomeNe" is a prefix of the joined SSID, so comparing its 6 characters without the length
  // would accept it.
  struct Case {
    const char* ssid;
    ULONG auth, encr;
    bool connected;
  } cases[] = {
      {"HomeNet", 0x0020, 0x0008, true},   // WPA2-PSK, AES
      {"HomeNet", 0x0020, 0x0004, false},  // TKIP
      {"HomeNet", 0x0002, 0x0008, false},  // WPA-PSK
      {"Cafe", 0x0001, 0x0001, false},
      {"HomeNe", 0x0020, 0x0008, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.ssid, c.auth, c.encr), c.connected) << c.ssid << " " << c.encr;
  EXPECT_FALSE(m.Read(p, [] { return IsWpsConnectedByDriver(8); }));
}

}  // namespace
