// The soft-AP utility on the simulated machine: one tray program for both
// utilities, administrators only, the access-point start-up in the order the
// driver sees it, the 2 s status check, power and device events, the
// property sheet and the hand-back to the station utility.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/Launcher.h"
#include "platform/sim/Paint.h"
#include "platform/sim/Poolgate.h"
#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "tests/softap/ApMachine.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using aptest::ApMachine;
using aptest::U32At;

namespace {

// The sets of a first start on an 802.11n adapter with the defaults: the
// driver's mode, then every ApDefault value in the apply sequence's order.
const std::vector<uint32_t> kFirstStartSets = {
    0x0DF10126,  // operating mode: access point
    0x0DF10108,  // radio
    0x0DF10107,  // country region
    0x0DF1010C,  // wireless mode
    0x0DF10118,  // transmit power
    0x0D810210,  // desired rates
    0x0D810211,  // configuration (channel 1 differs from the driver's 6)
    0x0DF1010F,  // access-point configuration (short slot, idle time)
    0x0D810118,  // authentication mode
    0x0D81011B,  // encryption status
    0x0D810102,  // SSID
    0x0DF10110,  // access control
    0x0DF10112,  // WDS
};

}  // namespace

TEST(BelvaneStart, RunsAsTheSingleTrayProgramAndAppliesEveryDefaultInOrder) {
  ApMachine m;
  auto p = m.Start("-s");
  EXPECT_FALSE(m.host().HasExited(p));
  HWND hidden = m.Hidden();
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(hidden));
  auto icons = m.host().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, hidden);
  EXPECT_EQ(icons[0].id, 161u);
  EXPECT_EQ(icons[0].callbackMessage, static_cast<UINT>(WM_USER + 100));
  EXPECT_EQ(GetImageResourceId(icons[0].icon), 163);
  EXPECT_EQ(icons[0].tip, "Korvel Soft AP - No station signal yet");

  EXPECT_EQ(m.SetOids(), kFirstStartSets);
  EXPECT_EQ(m.adapter()->U32(0xFF0C001A), 1u) << "the driver runs as an access point";
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "1");
  // The SSID of a new ApDefault carries the adapter's last address byte.
  EXPECT_EQ(m.Value(m.apDefault(), "SSID"), "SoftAP-56");
  EXPECT_EQ(m.Value(m.classKey(), "SSID"), "SoftAP-56");
  auto ssid = m.LastSet(0x0D810102);
  ASSERT_EQ(ssid.size(), 36u);
  EXPECT_EQ(U32At(ssid, 0), 9u);
  EXPECT_EQ(std::string(ssid.begin() + 4, ssid.begin() + 13), "SoftAP-56");
  // The configuration carries channel 1 at 2412 MHz and the beacon period.
  auto config = m.LastSet(0x0D810211);
  EXPECT_EQ(U32At(config, 4), 100u);
  EXPECT_EQ(U32At(config, 12), 2412000u);
  auto apConfig = m.LastSet(0x0DF1010F);
  EXPECT_EQ(U32At(apConfig, 20), 1u) << "short slot";
  EXPECT_EQ(apConfig[24] | (apConfig[25] << 8), 300) << "idle time";
  EXPECT_EQ(U32At(m.LastSet(0x0D81011B), 0), 1u) << "no encryption";
  // Without "-s" nothing else: no window but the hidden one.
  EXPECT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
}

TEST(BelvaneStart, EveryDefaultValueIsWrittenToApDefaultAndTheClassKey) {
  ApMachine m;
  m.Start("-s");
  const char* const names[] = {"SSID", "WirelessMode", "TransRate", "TurboRate", "BGProtection", "ShortSlot",
                               "CountryRegion", "CountryRegionABand", "Channel", "PreambleType", "TXPower",
                               "RtsThresh", "FragThresh", "AuthenType", "Encryption", "WPAPSK", "WEPKey1Type",
                               "WEPKey2Type", "WEPKey3Type", "WEPKey4Type", "WEPKeyUse", "WEPKey1", "WEPKey2",
                               "WEPKey3", "WEPKey4", "RekeyInterval", "RekeyMethod", "RadiusIP", "RadiusPort",
                               "RadiusKey", "AccessControlPolicy", "AccessControlList", "WdsEnable", "WdsList",
                               "AutoChannelSelect", "NoForwarding", "HideSSID", "BeaconPeriod", "IdleTime"};
  for (const char* name : names) {
    auto inDefault = m.registry().GetValue(m.apDefault(), name);
    auto inClass = m.registry().GetValue(m.classKey(), name);
    ASSERT_TRUE(inDefault.has_value()) << name;
    ASSERT_TRUE(inClass.has_value()) << name;
    EXPECT_EQ(inDefault->data, inClass->data) << name;
  }
  // Texts are stored without their terminating zero; lists are one zero.
  EXPECT_EQ(m.registry().GetValue(m.apDefault(), "FragThresh")->data.size(), 4u);
  EXPECT_EQ(m.registry().GetValue(m.apDefault(), "FragThresh")->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(m.registry().GetValue(m.apDefault(), "AccessControlList")->type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(m.registry().GetValue(m.apDefault(), "AccessControlList")->data.size(), 1u);
  EXPECT_EQ(m.Value(m.apDefault(), "WirelessMode"), "9");
}

TEST(BelvaneStart, AStandardUserIsTurnedAwayWithExitCode2) {
  ApMachine m("[user]\nadmin=0\n");
  auto p = m.Start("-s");
  auto boxes = m.host().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Soft AP user's account must have 'Administrator' privilege.");
  EXPECT_EQ(boxes[0].caption, "Belvane") << "mended: the box had no caption of its own";
  EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
  m.host().AnswerMessageBox(IDOK);
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_TRUE(m.host().TrayIcons().empty());
  EXPECT_TRUE(m.SetOids().empty()) << "nothing reached the driver";
}

TEST(BelvaneStart, AClassKeyThatCannotBeWrittenIsReportedOnceTheAccessPointRuns) {
  // Mended: the start-up took every write for done; the access point ran on
  // what the driver was sent while the class key kept the station's values.
  ApMachine m;
  auto first = m.Start("-s");
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32776));
  ASSERT_TRUE(m.host().WaitForExit(first, 1000));
  m.registry().SetString(m.classKey(), "OpMode", "0", false);
  m.registry().SetString(m.classKey(), "SSID", "HomeNet", false);
  m.registry().DenyWrites(m.classKey());

  auto p = m.Start("-s");
  HWND box = m.host().FindWindow("Belvane");
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(m.host().TextView(box), HasSubstr("The settings could not be stored"));
  ASSERT_TRUE(m.host().Click(box, IDOK));
  m.host().RunUntilIdle();
  EXPECT_EQ(m.host().FindWindow("Belvane"), nullptr) << "said once";
  EXPECT_FALSE(m.host().HasExited(p));
  EXPECT_EQ(m.adapter()->U32(0xFF0C001A), 1u) << "the access point runs";
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "0");
  EXPECT_EQ(m.Value(m.classKey(), "SSID"), "HomeNet");
}

TEST(BelvaneStart, OpensItsPropertySheetUnlessStartedWithDashS) {
  ApMachine m;
  m.Start("");
  HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(IsWindowVisible(sheet));
  const std::string view = m.host().DescribeWindows();
  EXPECT_THAT(view, HasSubstr("\"Config\" visible"));
  // Without the help file the help button is hidden.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, IDHELP)));
}

TEST(BelvaneStart, ASecondStartOpensTheSheetOfTheRunningCopyAndEnds) {
  ApMachine m;
  auto first = m.Start("-s");
  ASSERT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  auto second = m.Start("");
  ASSERT_TRUE(m.host().WaitForExit(second, 1000));
  m.host().RunUntilIdle();
  EXPECT_NE(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  EXPECT_FALSE(m.host().HasExited(first));
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);
}

TEST(BelvaneStart, KeepsTheDriverVersionAndClearsItWhenTheDriverDoesNotAnswer) {
  {
    ApMachine m;
    auto p = m.Start("-s");
    EXPECT_EQ(m.Read(p, [] { return belvane::g_DriverVersion; }), 0x0302);
    EXPECT_EQ(m.QueryTimes(belvane::OID_GEN_DRIVER_VERSION).size(), 1u);
  }
  {
    ApMachine m;
    m.adapter()->Refuse(belvane::OID_GEN_DRIVER_VERSION, -1);
    auto p = m.Start("-s");
    EXPECT_EQ(m.Read(p, [] { return belvane::g_DriverVersion; }), 0);
    m.adapter()->Refuse(belvane::OID_GEN_DRIVER_VERSION, 0);
    EXPECT_EQ(m.Read(p, [] { return belvane::QueryDriverVersion(); }), TRUE);
    EXPECT_EQ(m.Read(p, [] { return belvane::g_DriverVersion; }), 0x0302);
  }
}

TEST(BelvaneStart, PollsTheAdapterEveryTwoSeconds) {
  ApMachine m;
  m.Start("-s");
  m.host().RunFor(6100);
  EXPECT_THAT(m.QueryTimes(belvane::OID_KX_AP_RADIO), ElementsAre(2000, 4000, 6000));
  EXPECT_THAT(m.QueryTimes(belvane::OID_KX_AP_EVENT_LOG), ElementsAre(2000, 4000, 6000));
}

TEST(BelvaneStart, AStationOfTheAirAssociatesAndAppearsInTheDriversTable) {
  ApMachine m(
      "[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\nsignal=-45\n"
      "[ap_station]\nmac=00:1B:2C:3D:4E:60\nssid=OtherNet\nsecurity=open\n");
  auto p = m.Start("-s");
  m.host().RunFor(2100);
  EXPECT_THAT(m.adapter()->ApStations(), ElementsAre("00:1B:2C:3D:4E:5F"));
  // The driver's table as the pages query it.
  std::vector<uint8_t> table(324, 0);
  uint32_t returned = 0;
  ASSERT_EQ(m.adapter()->Request(belvane::OID_KX_AP_MAC_TABLE, table.data(), 324, &returned), 0u);
  EXPECT_EQ(U32At(table, 0), 1u);
  EXPECT_EQ(table[4], 0x00);
  EXPECT_EQ(table[9], 0x5F);
  EXPECT_EQ(table[10], 1) << "association id";
  // The status check heard the station: signal -45 dBm is 90 %, the good icon.
  auto icons = m.host().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(GetImageResourceId(icons[0].icon), 161);
  EXPECT_EQ(icons[0].tip, "Korvel Soft AP - Signal is good");
  // The events reached the utility's log: the start and the association.
  auto log = m.Read(p, [] { return belvane::g_ApEventLog; });
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Event, 0);
  EXPECT_EQ(log[1].Event, 1);
  EXPECT_EQ(log[1].Mac[5], 0x5F);
}

TEST(BelvaneStart, SuspendStopsThePollAndResumeAppliesAgain) {
  ApMachine m;
  m.Start("-s");
  m.host().RunFor(100);
  m.host().Broadcast(WM_POWERBROADCAST, PBT_APMSUSPEND);
  m.adapter()->ClearLog();
  m.host().RunFor(6000);
  EXPECT_TRUE(m.adapter()->Log().empty()) << m.adapter()->DescribeLog();
  m.host().Broadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
  // The driver answers ready: every setting goes to the driver at once.
  EXPECT_THAT(m.SetOids(), ::testing::Contains(0x0D810102u));
  const uint64_t resumed = m.host().Now();
  m.host().RunFor(2100);
  EXPECT_THAT(m.QueryTimes(belvane::OID_KX_AP_RADIO), ElementsAre(resumed + 2000));
}

TEST(BelvaneStart, AfterResumeADriverNotReadyIsWaitedForAtMostTheSettingsCount) {
  ApMachine m;
  m.Start("-s");
  m.host().Broadcast(WM_POWERBROADCAST, PBT_APMSUSPEND);
  m.adapter()->SetU32(0xFF710181, 0);  // the driver initialises again
  m.adapter()->ClearLog();
  m.host().Broadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
  const uint64_t resumed = m.host().Now();
  EXPECT_TRUE(m.SetOids().empty());
  m.host().RunFor(5500);
  // Asked at resume and once a second; the fifth tick applies anyway.
  EXPECT_THAT(m.QueryTimes(belvane::OID_KX_AP_DRIVER_READY),
              ElementsAre(resumed, resumed + 1000, resumed + 2000, resumed + 3000, resumed + 4000, resumed + 5000));
  std::vector<uint64_t> ssidSets;
  for (const auto& r : m.adapter()->Log())
    if (r.set && r.oid == 0x0D810102) ssidSets.push_back(r.timeMs);
  EXPECT_THAT(ssidSets, ElementsAre(resumed + 5000));
}

TEST(BelvaneStart, RemovingTheCardDropsTheSheetAndInsertingItRestartsTheAccessPoint) {
  ApMachine m;
  m.Start("");
  ASSERT_NE(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  m.adapter()->Unplug();
  m.host().Broadcast(WM_DEVICECHANGE, 0x8004);
  m.host().RunFor(2100);
  EXPECT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  auto icons = m.host().TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(GetImageResourceId(icons[0].icon), 179);
  EXPECT_EQ(icons[0].tip, "Korvel Soft AP - No wireless adapter");

  m.adapter()->ClearLog();
  m.adapter()->Plug();
  m.host().RunFor(2000);
  // The access point starts again, without its sheet.
  EXPECT_THAT(m.SetOids(), ::testing::Contains(0x0D810102u));
  EXPECT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  EXPECT_EQ(GetImageResourceId(m.host().TrayIcons()[0].icon), 163);
}

TEST(BelvaneStart, ADriverNotReadyAtStartIsStartedOnceItIsReady) {
  // Mended: the access point used to be left unstarted for good.
  ApMachine m("[adapter]\ndriver_ready=0\n", "[Advance]\nWaitforDriverInitialized=30\n");
  m.Start("-s");
  EXPECT_TRUE(m.SetOids().empty());
  EXPECT_EQ(GetImageResourceId(m.host().TrayIcons()[0].icon), 179);
  m.host().RunFor(4100);
  EXPECT_TRUE(m.SetOids().empty());
  m.adapter()->SetU32(0xFF710181, 1);
  m.host().RunFor(2000);
  EXPECT_EQ(m.SetOids(), kFirstStartSets);
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "1");
}

TEST(BelvaneStart, TheCardTheUserChoseIsKeptWhileItsDriverInitialises) {
  // Mended: the selection dialog came back on every 2 s recovery tick and
  // the user's choice was forgotten.
  const char kTwoUnreadyCards[] =
      "[adapter]\nfamily=Elvast\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
      "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000000}\nmac=00:0C:43:12:34:56\ndriver_ready=0\n"
      "[adapter]\nfamily=Elvast\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
      "instance={6E4F1A20-0001-4C8B-9D3E-5A7B00000000}\nmac=00:0C:43:12:34:57\ndriver_ready=0\n";
  ApMachine m(kTwoUnreadyCards, "[Advance]\nWaitforDriverInitialized=30\n");
  auto cards = m.host().machine().Get<sim::Adapters>().All();
  ASSERT_EQ(cards.size(), 2u);
  m.Start("-s");
  HWND chooser = m.host().FindWindow("Select wireless lan card");
  ASSERT_NE(chooser, nullptr) << "two cards: the user chooses at start";
  ASSERT_TRUE(m.host().Pick(GetDlgItem(chooser, 6094), 1));
  m.host().RunUntilIdle();
  ASSERT_TRUE(m.host().Click(chooser, IDOK));
  m.host().RunUntilIdle();
  ASSERT_EQ(m.host().FindWindow("Select wireless lan card"), nullptr);

  // The driver initialises for 10 s: the status ticks ask nobody again.
  bool askedAgain = false;
  for (int tick = 0; tick < 5; ++tick) {
    m.host().RunFor(2000);
    if (m.host().FindWindow("Select wireless lan card")) askedAgain = true;
  }
  EXPECT_FALSE(askedAgain);
  EXPECT_EQ(GetImageResourceId(m.host().TrayIcons()[0].icon), 179);

  // The chosen card's driver is ready: the access point starts there.
  cards[1]->SetU32(0xFF710181, 1);
  m.host().RunFor(2000);
  EXPECT_EQ(m.Value(sim::Adapters::ClassKeyPath(*cards[1]), "OpMode"), "1");
  EXPECT_EQ(m.Value(sim::Adapters::ClassKeyPath(*cards[0]), "OpMode"), "<missing>");
  EXPECT_EQ(cards[1]->U32(0xFF0C001A), 1u) << "the chosen card runs as an access point";
  EXPECT_EQ(GetImageResourceId(m.host().TrayIcons()[0].icon), 163);
}

TEST(BelvaneTray, TheMenuOffersTheSwitchOnlyWhenTheStationUtilityIsThere) {
  for (bool withStation : {true, false}) {
    ApMachine m("", kvtest::DefaultBelvaneIni(), withStation);
    m.Start("-s");
    const size_t before = sim::ShownMenus().size();
    ASSERT_TRUE(m.host().ClickTray("rclick"));
    m.host().RunUntilIdle();
    auto menus = sim::ShownMenus();
    ASSERT_EQ(menus.size(), before + 1);
    std::vector<std::string> texts;
    for (const auto& item : menus.back().items) texts.push_back(item.text);
    if (withStation)
      EXPECT_THAT(texts, ElementsAre("Launch Config Utilities", "Switch to Station Mode", "Exit"));
    else
      EXPECT_THAT(texts, ElementsAre("Launch Config Utilities", "Exit"));
  }
}

TEST(BelvaneTray, ExitEndsTheProgramAndReleasesTheAdapterToTheOtherUtility) {
  ApMachine m;
  auto p = m.Start("");
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32776));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_TRUE(m.host().TrayIcons().empty());
  EXPECT_EQ(m.host().FindWindow("Korvel Soft AP Configuration"), nullptr);
  // The mutex is free again.
  auto again = m.Start("-s");
  EXPECT_FALSE(m.host().HasExited(again));
}

TEST(BelvaneModeSwap, SwitchingToStationModeHandsTheAdapterToTheSwapper) {
  ApMachine m;
  auto p = m.Start("-s");
  // The station utility's own values, saved when it handed the adapter over.
  m.registry().CreateKey(m.classKey() + "\\Default");
  m.registry().SetString(m.classKey() + "\\Default", "SSID", "HomeNet", false);
  m.registry().SetString(m.classKey() + "\\Default", "Channel", "6", false);
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "0");
  EXPECT_EQ(m.adapter()->U32(0xFF0C001A), 0u) << "the driver is back in station mode";
  EXPECT_EQ(m.Value(m.classKey(), "SSID"), "HomeNet");
  EXPECT_EQ(m.Value(m.classKey(), "Channel"), "6");
  EXPECT_EQ(m.Value(m.apDefault(), "SSID"), "SoftAP-56") << "the soft-AP's own copy stays";
  // The soft-AP's icon is gone (where the station utility is a program of
  // the machine, the swapper starts it and it shows its own).
  for (const sim::TrayIcon& icon : m.host().TrayIcons()) EXPECT_NE(icon.processId, p->id);
  auto launches = m.host().Launches();
  ASSERT_FALSE(launches.empty());
  EXPECT_EQ(launches[0].how, "WinExec");
  EXPECT_EQ(launches[0].path, "C:\\Program Files\\Korvel\\KvSwap.exe");
  EXPECT_EQ(launches[0].commandLine,
            "OFF Corvina Belvane \"Brisa 802.11N Wireless\" \"Brisa 802.11N Wireless Utility\" "
            "\"PCI\\VEN_1A2B&DEV_0601\"");
}

TEST(BelvaneModeSwap, WithoutDefaultTheClassKeyKeepsTheSoftApValues) {
  ApMachine m;
  auto p = m.Start("-s");
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "0");
  EXPECT_EQ(m.Value(m.classKey(), "SSID"), "SoftAP-56");
  EXPECT_EQ(m.host().Launches().size(), 1u);
}

TEST(BelvaneModeSwap, AClassKeyThatCannotBeHandedBackKeepsTheAccessPointAndSaysSo) {
  // Mended: the station's values that could not be copied back were passed
  // over, and the swap went on with the class key half the access point's.
  ApMachine m;
  auto p = m.Start("-s");
  m.registry().CreateKey(m.classKey() + "\\Default");
  m.registry().SetString(m.classKey() + "\\Default", "SSID", "HomeNet", false);
  m.registry().DenyWrites(m.classKey());
  m.adapter()->ClearLog();
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  m.host().RunUntilIdle();
  HWND box = m.host().FindWindow("Belvane");
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(m.host().TextView(box), HasSubstr("The settings could not be stored"));
  ASSERT_TRUE(m.host().Click(box, IDOK));
  m.host().RunUntilIdle();
  EXPECT_FALSE(m.host().HasExited(p)) << "the access point still runs";
  EXPECT_EQ(m.host().TrayIcons().size(), 1u);
  EXPECT_TRUE(m.host().Launches().empty()) << "no swapper";
  EXPECT_EQ(m.adapter()->U32(0xFF0C001A), 1u) << "the driver was never told to leave";
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "1");
  EXPECT_EQ(m.Value(m.classKey(), "SSID"), "SoftAP-56");

  // Once the key may be written again, the same command hands it over.
  m.registry().DenyWrites(m.classKey(), false);
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "0");
  EXPECT_EQ(m.Value(m.classKey(), "SSID"), "HomeNet");
  EXPECT_EQ(m.host().Launches().size(), 1u);
}

TEST(BelvaneModeSwap, BeforeTheDriverWasReadyTheSwitchWritesNothingAtTheRootOfHklm) {
  // Mended: with no class key found yet, OpMode went to HKLM itself.
  ApMachine m("[adapter]\ndriver_ready=0\n", "[Advance]\nWaitforDriverInitialized=30\n");
  auto p = m.Start("-s");
  ASSERT_EQ(m.Value(m.classKey(), "OpMode"), "<missing>") << "the access point never started";
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32778));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  EXPECT_EQ(m.Value("HKLM", "OpMode"), "<missing>");
  EXPECT_EQ(m.Value(m.classKey(), "OpMode"), "<missing>");
  EXPECT_THAT(m.SetOids(), ::testing::Contains(0x0DF10126u)) << "the driver is still told to leave access-point mode";
}

TEST(BelvaneSharing, TheDhcpServerIsSwitchedOnAfterTheApplyAndOffAtExit) {
  ApMachine m;
  auto& poolgate = m.host().machine().Get<sim::Poolgate>();
  auto p = m.Start("-s");
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32776));
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));
  std::vector<std::string> calls;
  for (const auto& c : poolgate.Calls()) calls.push_back(c.function);
  EXPECT_THAT(calls, ElementsAre("Poolgate_EnableDhcpServer", "Poolgate_DisableDhcpServer"));
}
