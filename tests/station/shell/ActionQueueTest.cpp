// The hidden window's action queue and executor in the running station
// utility: how the queue collapses, the driver requests of a connect in
// their order as the driver's log sees them, the connect on the simulated
// air, the stop after a scan, the transmit block and the desired rates, the
// WPS credential record and who releases a connect record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Memory.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/StationProfile.h"
#include "station/device/WpsCredentials.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/ChannelList.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using shelltest::ShellMachine;
using namespace corvina;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n";

// A WPA2-PSK connect record as profile activation builds it.
_STATION_PROFILE* PskRecord(const char* ssid, const char* key, int adapterSettings = 1) {
  _STATION_PROFILE* r = AllocConnectRecord();
  SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>(ssid), std::strlen(ssid));
  r->NetworkType = 1;
  r->AuthMode = 7;
  r->CipherMode = 6;
  SetRecordPsk(r, key);
  r->WPAPSKLength = static_cast<int>(std::strlen(key));
  r->ConnectNow = 1;
  r->Filled = 1;
  r->AdapterSettingsValid = adapterSettings;
  r->RtsThresh = 2347;
  r->FragThresh = 2346;
  for (int i = 0; i < 8; ++i) r->Configuration[i] = 0x10 + i;
  const BYTE rates[8] = {0x6C, 0x60, 0x48, 0x30, 0x24, 0x18, 0x12, 0x0C};
  std::memcpy(r->DesiredRates, rates, 8);
  r->CCX2Control = 0x0520;
  return r;
}

// A shared-key WEP record with a key in every slot.
_STATION_PROFILE* WepRecord() {
  _STATION_PROFILE* r = AllocConnectRecord();
  SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>("Cafe"), 4);
  r->NetworkType = 1;
  r->AuthMode = 1;
  r->CipherMode = 0;
  const char* keys[4] = {"0102030405", "1112131415", "2122232425", "3132333435"};
  SetWepKeysFromText(r, keys, 1);
  r->EapConfigBlob = AllocEapBlob(16);
  r->EapConfigBlobLen = 16;
  r->ConnectNow = 1;
  return r;
}

class ActionQueue : public ::testing::Test {
 protected:
  ActionQueue() : m_(kAir) { p_ = m_.Start("-s"); }

  template <class F>
  auto On(F f) {
    return m_.Read(p_, f);
  }
  std::vector<int> QueueTypes() {
    return On([] {
      std::vector<int> types;
      for (INT_PTR i = 0; i < g_ActionQueue.GetSize(); ++i) types.push_back(g_ActionQueue[i].Type);
      return types;
    });
  }
  // The OIDs of the sets the driver received since the log was cleared.
  std::vector<uint32_t> Sets() {
    std::vector<uint32_t> out;
    for (const auto& r : m_.adapter()->Log())
      if (r.set) out.push_back(r.oid);
    return out;
  }
  std::vector<uint8_t> LastSetData(uint32_t oid) {
    std::vector<uint8_t> data;
    for (const auto& r : m_.adapter()->Log())
      if (r.set && r.oid == oid) data = r.data;
    return data;
  }

  ShellMachine m_;
  kvtest::ProcessRef p_;
};

TEST_F(ActionQueue, QueueCollapsesAndSaysWhenToRun) {
  // Queue [connect A, scan], add connect B: B takes A's place; A goes.
  _STATION_PROFILE* b = nullptr;
  EXPECT_TRUE(On([] { return g_pHideDlg->AddAction(ACTION_CONNECT, PskRecord("HomeNet", "aaaaaaaa")); }));
  EXPECT_TRUE(On([] { return g_pHideDlg->AddAction(ACTION_SCAN, nullptr); }));
  EXPECT_TRUE(On([&] {
    b = PskRecord("Cafe", "bbbbbbbb");
    return g_pHideDlg->AddAction(ACTION_CONNECT, b);
  }));
  EXPECT_THAT(QueueTypes(), ElementsAre(ACTION_CONNECT, ACTION_SCAN));
  EXPECT_TRUE(On([&] { return g_ActionQueue[0].Data == b; }));
  // The current-profile copy is the newest record, in blocks of its own.
  EXPECT_TRUE(On([&] {
    return g_pCurrentProfile != b && std::memcmp(g_pCurrentProfile->SSID.Ssid, "Cafe", 4) == 0;
  }));

  // A first connect that needs the password typed in (PEAP with token
  // passwords) waits behind the scan.
  On([] {
    g_pCurrentProfile->PasswordMode = 0;
    g_pCurrentProfile->TunnelProtocol = 6;
    return 0;
  });
  EXPECT_FALSE(On([] { return g_pHideDlg->AddAction(ACTION_SCAN, nullptr); }));
  EXPECT_THAT(QueueTypes(), ElementsAre(ACTION_CONNECT, ACTION_SCAN));
}

TEST_F(ActionQueue, ScanFirstHoldsBackLaterActions) {
  // [scan] + scan: the old one goes, the new one is appended.
  EXPECT_TRUE(On([] { return g_pHideDlg->AddAction(ACTION_SCAN, nullptr); }));
  EXPECT_TRUE(On([] { return g_pHideDlg->AddAction(ACTION_SCAN, nullptr); }));
  EXPECT_THAT(QueueTypes(), ElementsAre(ACTION_SCAN));
  // [scan] + connect: [scan, connect] and nothing runs yet.
  EXPECT_FALSE(On([] { return g_pHideDlg->AddAction(ACTION_CONNECT, PskRecord("HomeNet", "correct horse")); }));
  EXPECT_THAT(QueueTypes(), ElementsAre(ACTION_SCAN, ACTION_CONNECT));
}

TEST_F(ActionQueue, ExecutorStopsAfterStartingAScan) {
  m_.adapter()->ClearLog();
  const int pending = On([] {
    g_pHideDlg->AddAction(ACTION_CONNECT, PskRecord("HomeNet", "correct horse"));
    g_pHideDlg->AddAction(ACTION_SCAN, nullptr);
    auto* ssid = static_cast<NDIS_802_11_SSID*>(GlobalLock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 36)));
    ssid->SsidLength = 4;
    std::memcpy(ssid->Ssid, "Cafe", 4);
    g_pHideDlg->AddAction(ACTION_ASSOCIATE_SSID, ssid);
    g_pHideDlg->ActionExec();
    return g_bScanPending;
  });
  // The connect ran, the scan started, the associate waits.
  EXPECT_THAT(QueueTypes(), ElementsAre(ACTION_ASSOCIATE_SSID));
  EXPECT_EQ(pending, 1);
  const auto sets = Sets();
  EXPECT_NE(std::find(sets.begin(), sets.end(), 0xFFF1011Eu), sets.end());
  EXPECT_EQ(std::find(sets.begin(), sets.end(), 0xFF810102u), sets.end());  // no OID_802_11_SSID yet
  m_.host().RunFor(100);
  EXPECT_EQ(On([] { return g_bScanPending; }), 0);  // the scan's result arrived

  // The next action queued runs the rest.
  On([] {
    if (g_pHideDlg->AddAction(ACTION_SCAN, nullptr)) g_pHideDlg->ActionExec();
    return 0;
  });
  const auto after = Sets();
  EXPECT_NE(std::find(after.begin(), after.end(), 0xFF810102u), after.end());
}

TEST_F(ActionQueue, ScanThatCannotStartEndsThePendingFlag) {
  On([] {
    g_pHideDlg->m_Wlan.Detach();  // no client: the scan call fails at once
    g_pHideDlg->RequestScan();
    return 0;
  });
  EXPECT_EQ(On([] { return g_bScanPending; }), 0);
  EXPECT_TRUE(QueueTypes().empty());
}

TEST_F(ActionQueue, ConnectSendsItsDriverRequestsInOrderAndJoinsTheNetwork) {
  ASSERT_EQ(On([] { return g_bHtSettingSupported; }), 1);
  On([] {
    g_WirelessMode = 9;
    g_bBgRegionSettable = 1;
    g_WpsModeSetting = 2;
    return 0;
  });
  m_.adapter()->ClearLog();
  On([] {
    if (g_pHideDlg->AddAction(ACTION_CONNECT, PskRecord("HomeNet", "correct horse"))) g_pHideDlg->ActionExec();
    return 0;
  });
  // The executor's requests, in the order of the connect: transmit block,
  // wireless mode, configuration block, country region, (no desired rates
  // in mode 9), CCX2Control, WPS mode; the connect's own WPS flag, preamble
  // and transmit power, then Native WiFi's connect; CCX2Control of the class
  // key again, and the completed connection's power save, RTS and
  // fragmentation thresholds. Every set is listed, each with whether the
  // adapter had joined when it came, so the connect shows where it falls.
  std::vector<std::string> sets;
  for (const auto& r : m_.adapter()->Log()) {
    if (!r.set) continue;
    char line[40];
    std::snprintf(line, sizeof line, "%08X%s", r.oid, r.associated ? " joined" : "");
    sets.push_back(line);
  }
  EXPECT_THAT(sets, ElementsAre("FF8C0028", "FF8C0002", "FFF10111", "FF8C0003", "FFF1011E", "FFF10151", "FF8C0030",
                                "FF8C0006", "FF8C0007", "FFF1011E joined", "FF81017B joined", "FF81031F joined",
                                "FF810322 joined"));
  // Word 6 of the configuration block is cleared before it goes out.
  const auto config = LastSetData(0xFFF10111);
  ASSERT_EQ(config.size(), 32u);
  EXPECT_EQ(config[24], 0);
  EXPECT_EQ(config[0], 0x10);
  // LockBssid 0: the record's CCX2Control goes unchanged.
  for (const auto& r : m_.adapter()->Log())
    if (r.set && r.oid == 0xFFF1011E) {
      EXPECT_THAT(r.data, ElementsAre(0x20, 0x05, 0, 0));
      break;
    }
  m_.host().RunFor(500);
  EXPECT_TRUE(m_.adapter()->associated());
  int connected = On([] {
    int c = 0;
    g_pHideDlg->m_Wlan.IsConnected(&c);
    return c;
  });
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(QueueTypes().empty());
}

TEST_F(ActionQueue, RecordWithoutAdapterSettingsSendsTheShellsCopies) {
  On([] {
    g_WirelessMode = 2;
    g_bBgRegionSettable = 0;
    g_bARegionSettable = 0;
    g_ConfigurationBlock[0] = 0x77;
    g_ConfigurationBlock[6] = 0x99;
    return 0;
  });
  m_.adapter()->ClearLog();
  On([] {
    if (g_pHideDlg->AddAction(ACTION_CONNECT, PskRecord("HomeNet", "correct horse", 0))) g_pHideDlg->ActionExec();
    return 0;
  });
  const auto sets = Sets();
  EXPECT_EQ(std::find(sets.begin(), sets.end(), 0xFF8C0002u), sets.end());  // no wireless mode
  EXPECT_EQ(std::find(sets.begin(), sets.end(), 0xFF8C0003u), sets.end());  // region not settable
  const auto config = LastSetData(0xFFF10111);
  ASSERT_EQ(config.size(), 32u);
  EXPECT_EQ(config[0], 0x77);
  EXPECT_EQ(config[24], 0);
  EXPECT_THAT(LastSetData(0xFF810210), ElementsAre(0x6C, 0x60, 0x48, 0x30, 0x24, 0x18, 0x12, 0x0C));
}

TEST_F(ActionQueue, ChannelFourteenClearsTheFortyMegahertzBitForGood) {
  On([] {
    g_TransmitSetting = 0x800 | (7u << 4) | 0x1000 | 3;  // 40 MHz, MCS 7, short GI, PHY 3
    return 0;
  });
  m_.adapter()->ClearLog();
  On([] {
    _STATION_PROFILE* r = PskRecord("HomeNet", "correct horse");
    r->Channel = 2484000;
    if (g_pHideDlg->AddAction(ACTION_CONNECT, r)) g_pHideDlg->ActionExec();
    return 0;
  });
  EXPECT_EQ(On([] { return g_TransmitSetting & 0x800; }), 0u);
  const auto block = LastSetData(0xFF8C0028);
  ASSERT_EQ(block.size(), 12u);
  EXPECT_EQ(block[0], 3);   // PhyMode
  EXPECT_EQ(block[7], 7);   // MCS
  EXPECT_EQ(block[8], 0);   // BW
  EXPECT_EQ(block[10], 1);  // ShortGI

  // A later connect on another channel keeps the bit cleared.
  m_.adapter()->ClearLog();
  On([] {
    if (g_pHideDlg->AddAction(ACTION_CONNECT, PskRecord("HomeNet", "correct horse"))) g_pHideDlg->ActionExec();
    return 0;
  });
  EXPECT_EQ(LastSetData(0xFF8C0028).at(8), 0);
}

TEST(TransmitBlock, BuiltFromTheTransmitSettingWord) {
  struct Case {
    const char* name;
    DWORD word;
    TRANSMIT_SETTING_BLOCK want;
  };
  const Case cases[] = {
      {"ht field 2 forces 20 MHz", (2u << 19) | 0x800 | 5, {5, 0, 2, 0xAA, 0, 0, 0, 0, 0xBB}},
      {"ht field 3 is the HT mode", (3u << 19) | 0x800, {0, 0, 3, 0xAA, 0, 1, 0, 0, 0xBB}},
      {"otherwise bit 16", (1u << 16) | (2u << 14) | 0x2000, {0, 2, 1, 0xAA, 0, 0, 1, 0, 0xBB}},
      {"MCS bits 4-10", (33u << 4) | 0x1000 | 9, {9, 0, 0, 0xAA, 33, 0, 0, 1, 0xBB}},
  };
  for (const Case& c : cases) {
    TRANSMIT_SETTING_BLOCK b = {};
    b.Reserved1 = 0xAA;  // as the driver reported them
    b.Reserved2 = 0xBB;
    ApplyTransmitSetting(c.word, &b);
    EXPECT_EQ(std::memcmp(&b, &c.want, sizeof b), 0) << c.name;
  }
}

TEST(DesiredRates, FollowTheWirelessMode) {
  struct Case {
    int mode;
    DWORD transmit;
    std::vector<BYTE> want;
  };
  const Case cases[] = {
      {1, 0, {0x16, 0x0B, 0x04, 0x02, 0, 0, 0, 0}},
      {2, 0, {0x6C, 0x60, 0x48, 0x30, 0x24, 0x18, 0x12, 0x0C}},
      {4, 0, {0x6C, 0x60, 0x48, 0x30, 0x24, 0x18, 0x12, 0x0C}},
      {9, 33u << 4, {0x6C, 0x60, 0x48, 0x30, 0x16, 0x0B, 0x04, 0x02}},  // 54 48 36 24 11 5.5 2 1
      {9, 7u << 4, {0x6C, 0, 0, 0, 0, 0, 0, 0}},
      {5, 0, {0x6C, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, {0x6C, 0x60, 0x48, 0x30, 0x16, 0x0B, 0x04, 0x02}},
  };
  for (const Case& c : cases) {
    BYTE rates[8] = {};
    DesiredRatesForMode(c.mode, c.transmit, rates);
    EXPECT_THAT(std::vector<BYTE>(rates, rates + 8), ElementsAreArray(c.want)) << "mode " << c.mode;
  }
}

TEST_F(ActionQueue, EachConnectReleasesEveryBlockOfItsRecord) {
  // The first connect leaves the current-profile copy behind; from then on
  // every connect gives back all it took: the record, four keys and the
  // EAP blob, also when the radio is off.
  auto connect = [&] {
    On([] {
      if (g_pHideDlg->AddAction(ACTION_CONNECT, WepRecord())) g_pHideDlg->ActionExec();
      return 0;
    });
  };
  connect();
  const size_t steady = sim::LiveMemoryBlocks();
  connect();
  connect();
  EXPECT_EQ(sim::LiveMemoryBlocks(), steady);
  On([] {
    g_bRadioOn = 0;
    return 0;
  });
  connect();
  EXPECT_EQ(sim::LiveMemoryBlocks(), steady);
  // The WEP connect armed the statistics step and its 10 s timer.
  EXPECT_EQ(On([] { return g_bWepStatisticsArmed; }), 1);
}

TEST_F(ActionQueue, WpsWepCredentialKeys) {
  struct Case {
    const char* name;
    const char* key;
    int keyLength;  // -1: refused
    BYTE first;
  };
  const Case cases[] = {
      {"26 hex digits", "0A1B2C3D4E5F60718293A4B5C6", 13, 0x0A},
      {"10 hex digits", "0A1B2C3D4E", 5, 0x0A},
      {"5 characters", "abcde", 5, 'a'},
      {"13 characters", "abcdefghijklm", 13, 'a'},
      {"20 characters", "abcdefghijklmnopqrst", -1, 0},
      {"11 characters", "0A1B2C3D4E5", -1, 0},
      {"27 characters", "0A1B2C3D4E5F60718293A4B5C6D", -1, 0},
  };
  for (const Case& c : cases) {
    auto result = On([&] {
      shelltest::PutWpsCredential("Cafe", 0x0001, 0x0002, c.key);
      g_bWepKeyError = 0;
      _STATION_PROFILE* r = AllocConnectRecord();
      const BOOL ok = BuildWpsConnectRecord(0, r);
      std::pair<int, int> out{-1, 0};
      if (ok) {
        const NDIS_802_11_KEY* k = WepKeyBlock(*r, 1);
        out = {k ? static_cast<int>(k->KeyLength) : -2, k ? k->KeyMaterial[0] : 0};
        if (k) {
          EXPECT_EQ(k->KeyIndex, 0x80000001u) << c.name;
        }
      } else {
        EXPECT_EQ(g_bWepKeyError, 1) << c.name;
      }
      ReleaseConnectRecord(r);
      return out;
    });
    EXPECT_EQ(result.first, c.keyLength) << c.name;
    if (c.keyLength > 0) {
      EXPECT_EQ(result.second, c.first) << c.name;
    }
  }
}

TEST_F(ActionQueue, RefusedWpsCredentialQueuesNothingAndShowsTheWepError) {
  EXPECT_EQ(On([] {
              shelltest::PutWpsCredential("Cafe", 0x0001, 0x0002, "abcdefghijklmnopqrst");
              return QueueProfileConnect(0);
            }),
            0);
  EXPECT_TRUE(QueueTypes().empty());
  ASSERT_EQ(m_.host().TrayIcons().size(), 1u);
  EXPECT_EQ(m_.host().TrayIcons()[0].tip, "Korvel Wireless Utility - WEP key error");
}

TEST_F(ActionQueue, WpsPskCredentialConnects) {
  EXPECT_EQ(On([] {
              shelltest::PutWpsCredential("HomeNet", 0x0020, 0x0008, "correct horse");
              g_bWscCycle = 1;
              g_WscCyclePosition = 0;
              return QueueProfileConnect(0);
            }),
            1);
  EXPECT_EQ(On([] { return g_bWscMode; }), 1);
  EXPECT_EQ(On([] { return g_WscCyclePosition; }), 0);  // one credential: the cycle wraps
  EXPECT_EQ(On([] { return g_pCurrentProfile ? g_pCurrentProfile->AuthMode * 100 + g_pCurrentProfile->CipherMode : 0; }),
            706);
  m_.host().RunFor(500);
  EXPECT_TRUE(m_.adapter()->associated());
}

}  // namespace
