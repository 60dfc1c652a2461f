// Apply on the advanced settings page: the class-key values the driver reads
// at its next start, the Tcpip tuning values, and the requests that take
// the settings at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/crt.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/profiles/PageSystemConfigDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/settings/PageAdvanceDlg.h"
#include "station/settings/SavedConnection.h"
#include "station/settings/WirelessModeText.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/ChannelList.h"
#include "station/shell/CorvinaDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ScanLists.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"
#include "station/survey/PageSiteSurveyDlg.h"

namespace corvina {

namespace {

constexpr const char* kTcpParameters = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr DWORD kOidTransmitSettingSet = 0xFF8C0028;
constexpr DWORD kOidConfigurationSet = 0xFFF10111;
constexpr DWORD kOidCountryRegionSet = 0xFF8C0003;
constexpr DWORD kOidWirelessModeSet = 0xFF8C0002;
constexpr int kRescanButton = 1015;

struct TcpValue {
  const char* name;
  DWORD value;
};
// Written together when the TCP window option is on and deleted together when it is off. The
// window size is 65536 bytes.
const TcpValue kTcpValues[] = {{"TCPWindowSize", 0x10000}, {"SackOpts", 1}, {"TcpMaxDupAcks", 2}, {"Tcp1323Opts", 1}};

// The region code of a region list's selection. Every entry begins with its
// code ("9: CH 34, 38, 42, 46"), and a region the driver fixed beyond the
// list stands after it as its bare number, so the index is not the code.
int SelectedRegion(const CComboBox& list) {
  const int at = list.GetCurSel();
  // No selection gives region code 0.
  if (at < 0) return 0;
  CString text;
  list.GetLBText(at, text);
  // atoi stops at the first character that is not a digit, so "9: CH 34" gives 9 and a bare "14"
  // gives 14.
  return atoi(text.GetString());
}

// The driver's 12-byte transmit record.
#pragma pack(push, 1)
struct _HT_TRANSMIT_SETTING {
  DWORD PhyMode;
  BYTE TransmitNo;
  BYTE HtMode;
  BYTE Reserved1;
  BYTE MCS;
  BYTE BW;
  BYTE STBC;
  BYTE ShortGI;
  BYTE Reserved2;
};
#pragma pack(pop)
// The record goes to the driver as raw bytes with its size, so neither the order nor the packing
// of the fields may change.
static_assert(sizeof(_HT_TRANSMIT_SETTING) == 12);
static_assert(offsetof(_HT_TRANSMIT_SETTING, MCS) == 7);

// Desired rates in 500 kbit/s units, by wireless mode and the TX-rate
// index (or the MCS on the 802.11n modes).
void AdvanceDesiredRates(int code, int txRateIndex, int mcs, BYTE rates[8]) {
  static const BYTE kAll[8] = {108, 96, 72, 48, 22, 11, 4, 2};
  static const BYTE kOfdm[8] = {108, 96, 72, 48, 36, 24, 18, 12};
  static const BYTE kCck[4] = {22, 11, 4, 2};
  static const BYTE kOfdmOne[8] = {12, 18, 24, 36, 48, 72, 96, 108};
  static const BYTE kOne[12] = {2, 4, 11, 22, 12, 18, 24, 36, 48, 72, 96, 108};
  // Unused places stay 0 when one rate or four are filled in.
  std::memset(rates, 0, 8);
  // For these modes the TX-rate index is ignored. Any fixed MCS gives the single rate 108, which
  // is 54 Mbit/s.
  if (code == 5 || code == 6 || code == 8 || code == 9) {
    if (mcs == MCS_AUTO)
      std::memcpy(rates, kAll, 8);
    else
      rates[0] = 108;
    return;
  }
  if (code == 2 || code == 4) {
    // Index 3 picks 24, which is 12 Mbit/s. Index 0, or one past the eighth, offers the whole set.
    if (txRateIndex >= 1 && txRateIndex <= 8)
      rates[0] = kOfdmOne[txRateIndex - 1];
    else
      std::memcpy(rates, kOfdm, 8);
    return;
  }
  // Index 5 picks 12, which is 6 Mbit/s. In mode 1 SaveSettings has already reset an index above
  // 4, so the rate chosen there is one of the first four.
  if (txRateIndex >= 1 && txRateIndex <= 12) {
    rates[0] = kOne[txRateIndex - 1];
    return;
  }
  if (code == 1)
    std::memcpy(rates, kCck, 4);
  else
    std::memcpy(rates, kAll, 8);
}

// Uses g_pHideDlg without a test, as do the other two writers; SaveSettings checks it before
// calling them.
LSTATUS WriteText(HKEY key, const char* name, const char* text) {
  return g_pHideDlg->RegSetValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text)), g_AdapterClassKey, HKEY_LOCAL_MACHINE, FALSE);
}

// Numbers are stored as text. The "%2d" format used for the regions pads single digits, so 9
// becomes " 9".
LSTATUS WriteNumber(HKEY key, const char* name, const char* format, int value) {
  char text[16];
  ::snprintf(text, sizeof text, format, value);
  return WriteText(key, name, text);
}

// The path must name the key that was opened: the Tcpip parameters and the adapter's class key are
// both written through here.
LSTATUS WriteDword(HKEY key, const char* name, DWORD value, const char* path) {
  return g_pHideDlg->RegSetValue(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value, path,
                                 HKEY_LOCAL_MACHINE, FALSE);
}

void AppendDebugLine(const _HT_TRANSMIT_SETTING& r) {
  char line[160];
  std::snprintf(line, sizeof line,
                "SetOid: PhyMode = %d, HtMode = %d, TransmitNo = %d, BW = %d, SHORTGI = %d, STBC = %d, MCS = %d\n",
                static_cast<int>(r.PhyMode), r.HtMode, r.TransmitNo, r.BW, r.ShortGI, r.STBC, r.MCS);
  AppendDebugText(line);
}

}  // namespace

// Starts from the present control word and replaces only bit 5 and bits 8 to 15, so the other bits
// survive. With fast roaming on, a threshold of -70 gives 0x4620 in those places; with it off they
// hold 0x4600, the fixed 70 without the bit.
DWORD CPageAdvanceDlg::BuildCcx2Control() {
  DWORD word = 0;
  ReadCcx2Control(&word);
  word &= ~0xFF20u;
  if (m_FastRoaming)
    word |= 0x20u | (static_cast<DWORD>(std::abs(m_Threshold) & 0xFF) << 8);
  else
    word |= 70u << 8;
  return word;
}

// Packs the settings from the low end: mode in bits 0-3, MCS in 4-10, bandwidth in 11, guard
// interval in 12, STBC in 13, a fixed 2 in 14-15 and the extension channel in 17-18. Mode 5 with
// MCS 7, bandwidth 1, guard interval 1, STBC 0, HT mode 1 and extension channel 1 gives 0x39875.
DWORD CPageAdvanceDlg::BuildTransmitSetting() const {
  DWORD word = static_cast<DWORD>(g_WirelessMode) & 0xF;
  word |= (static_cast<DWORD>(TextToMcs(m_McsText)) & 0x7F) << 4;
  word |= static_cast<DWORD>(m_Bandwidth & 1) << 11;
  word |= static_cast<DWORD>(m_GuardInterval & 1) << 12;
  word |= static_cast<DWORD>(m_Stbc & 1) << 13;
  word |= 2u << 14;
  // HT modes 2 and 3 do not fit the single bit 16, so they go into bits 19-20, above the extension
  // channel.
  if (m_HtMode == 2 || m_HtMode == 3)
    word |= static_cast<DWORD>(m_HtMode) << 19;
  else
    word |= static_cast<DWORD>(m_HtMode & 1) << 16;
  word |= static_cast<DWORD>(m_ExtChannel & 3) << 17;
  return word;
}

// Runs in a fixed order: check the input, save and drop the connection if region or band changed,
// store, send to the driver, reconnect, then refresh the other pages. The checks come before the
// first change, so refused input leaves everything as it was.
void CPageAdvanceDlg::OnApply() {
  // A value the checks refused is not applied.
  if (!SyncData(TRUE)) return;
  TakeMcsText();
  // Both ends, -90 and -40, are accepted.
  if (m_Threshold < -90 || m_Threshold > -40) {
    ShowMessageBox(g_LangStrings.IDS_INVALID_DBM);
    return;
  }
  const int region24 = m_Region24List.GetCurSel();
  const int region5 = m_Region5List.GetCurSel();
  const int band = m_BandList.GetCurSel();
  // Only a new region or band costs the user the connection; other settings are applied without a
  // disconnect.
  const bool changed =
      region24 != g_AppliedRegion24Index || region5 != g_AppliedRegion5Index || band != g_AppliedBandIndex;
  SAVED_CONNECTION saved;
  CWlanInterface* wlan = g_pHideDlg ? &g_pHideDlg->m_Wlan : nullptr;
  if (changed && wlan) {
    // The connection has to be saved while it still exists, before the disconnect. The list of
    // networks is then flushed, as it was gathered under the old region or band.
    SaveConnection(*wlan, &saved);
    if (saved.Connected) wlan->Disconnect();
    wlan->FlushBssList();
  }
  // Must come before SetOid: it sets g_WirelessMode, the TX-rate index and the protection value
  // that SetOid sends.
  const bool stored = SaveSettings();
  SetOid();
  if (changed && g_pHideDlg) {
    if (saved.Connected && wlan)
      RestoreConnection(*wlan, saved, saved.Ihv, 1);
    else
      g_pHideDlg->Reconnect();
  }
  CCorvinaDlg* main = g_pHideDlg ? g_pHideDlg->m_pMainDlg : nullptr;
  if (!saved.Ihv && main && main->m_pSiteSurveyPage && main->m_pSiteSurveyPage->m_hWnd) {
    // SendMessage returns after the click has been handled, so the steps below follow the button's
    // handler.
    if (CWnd* rescan = main->m_pSiteSurveyPage->GetDlgItem(kRescanButton)) rescan->SendMessage(BM_CLICK);
  }
  if (main) {
    auto* editor = dynamic_cast<CProfileEditorDlg*>(main->Panel(PANEL_PROFILE_EDITOR));
    CPageSystemConfigDlg* system = editor ? editor->m_pSystemConfig : nullptr;
    // The channel choice depends on what was just applied, so an open profile editor page gets its
    // list filled again.
    if (system && system->m_hWnd && system->IsWindowVisible()) {
      QueryTxPhyMode(&system->m_PhyMode);
      system->FillChannelCombo();
    }
  }
  // Updated after the comparison above, so the next Apply measures changes against these
  // selections. This happens even if the registry write failed, since the driver has been sent
  // them.
  g_AppliedRegion24Index = region24;
  g_AppliedRegion5Index = region5;
  g_AppliedBandIndex = band;
  if (!stored) ReportAdapterSettingsNotStored();
}

bool CPageAdvanceDlg::SaveSettings() {
  TakeMcsText();
  if (!g_pHideDlg) return false;
  // Every write counts: the driver is sent the settings whatever the
  // registry did, and the user hears when the next start would lose them.
  bool stored = true;
  auto keep = [&stored](LSTATUS rc) {
    if (rc != ERROR_SUCCESS) stored = false;
  };
  if (g_OsKind >= OS_KIND_WIN2000) {
    REGSAM access = KEY_ALL_ACCESS;
    if (g_OsKind >= OS_KIND_XP64 && g_bWow64) access |= KEY_WOW64_64KEY;
    HKEY key = nullptr;
    if (g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, kTcpParameters, 0, access, &key) == ERROR_SUCCESS) {
      for (const TcpValue& v : kTcpValues) {
        if (m_TcpWindow) {
          keep(WriteDword(key, v.name, v.value, kTcpParameters));
        } else {
          // A value that was never there is as good as deleted.
          const LSTATUS rc = g_pHideDlg->RegDeleteValue(key, v.name, kTcpParameters);
          if (rc != ERROR_FILE_NOT_FOUND) keep(rc);
        }
      }
      if (key) RegCloseKey(key);
    } else {
      // The Tcpip key is not a condition for the rest: the adapter's own values are still written.
      stored = false;
    }
  }
  // Without a selection GetCurSel gives -1, which becomes 0, the index for which
  // AdvanceDesiredRates offers a whole set.
  m_TxRateIndex = std::max(0, m_TxRateList.GetCurSel());
  FitWirelessModeName(m_BandText);
  g_WirelessMode = BandTextToWirelessMode(m_BandText);
  if (g_WirelessMode == 1 || (g_WirelessMode == 2 && g_b5GHzSupported)) m_BgProtection = 0;
  // The limits are the numbers of single rates these modes have in AdvanceDesiredRates, 4 and 8.
  // Index 6 kept from another mode falls back to 0 in mode 1.
  if ((g_WirelessMode == 1 && m_TxRateIndex > 4) || (g_WirelessMode == 2 && g_b5GHzSupported && m_TxRateIndex > 8))
    m_TxRateIndex = 0;
  const DWORD ccx = BuildCcx2Control();

  HKEY key = nullptr;
  // The mode, rate index and protection are already updated here, so OnApply can still send them
  // to the driver after this failure.
  if (g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  const LSTATUS shown = WriteNumber(key, "ShowAuthStatus", "%d", m_ShowAuthStatus);
  // An option that could not be stored is also switched off in memory.
  if (shown != ERROR_SUCCESS) m_ShowAuthStatus = 0;
  keep(shown);
  keep(WriteNumber(key, "WirelessMode", "%d", g_WirelessMode));
  keep(WriteNumber(key, "TXBurst", "%d", m_TxBurst));
  keep(WriteNumber(key, "BGProtection", "%d", m_BgProtection));
  // A region that cannot be set on this adapter is left out, and its stored value stays as it is.
  if (g_bBgRegionSettable) keep(WriteNumber(key, "CountryRegion", "%2d", SelectedRegion(m_Region24List)));
  if (g_bARegionSettable) keep(WriteNumber(key, "CountryRegionABand", "%2d", SelectedRegion(m_Region5List)));
  int adhocOfdm = 0;
  MapWirelessMode(g_WirelessMode, &adhocOfdm);
  keep(WriteNumber(key, "AdhocOfdm", "%d", adhocOfdm));
  keep(WriteNumber(key, "TransRate", "%d", m_TxRateIndex));
  keep(WriteDword(key, "CCX2Control", ccx, g_AdapterClassKey));
  if (g_bHtSettingSupported) {
    const DWORD word = BuildTransmitSetting();
    keep(WriteDword(key, "TransmitSetting", word, g_AdapterClassKey));
    // Follows the word even if its write failed, as SetOid sends the same settings anyway.
    g_HtSettingWord = word;
  }
  if (key) RegCloseKey(key);
  return stored;
}

// Sends the settings to the running driver, relying on the values SaveSettings has adjusted. The
// result reflects the last request alone, the CCX2 control word.
bool CPageAdvanceDlg::SetOid() {
  TakeMcsText();
  const DWORD ccx = BuildCcx2Control();
  DWORD returned = 0;
  DWORD mode = static_cast<DWORD>(g_WirelessMode);
  SetOidWithRetry(kOidWirelessModeSet, &mode, sizeof mode, &returned, 3);

  if (g_bHtSettingSupported) {
    _HT_TRANSMIT_SETTING record;
    std::memset(&record, 0, sizeof record);
    // Reading the record first keeps the driver's two reserved bytes; the named fields are all set
    // below. Without an answer the reserved bytes go out as the zeros set above.
    QueryOid(OID_KX_TRANSMIT_SETTING, &record, sizeof record, &returned);
    record.PhyMode = static_cast<DWORD>(g_WirelessMode);
    record.TransmitNo = 2;
    record.HtMode = static_cast<BYTE>(m_HtMode);
    record.MCS = static_cast<BYTE>(TextToMcs(m_McsText));
    record.BW = static_cast<BYTE>(m_Bandwidth);
    record.STBC = static_cast<BYTE>(m_Stbc);
    record.ShortGI = static_cast<BYTE>(m_GuardInterval);
    AppendDebugLine(record);
    SetOidWithRetry(kOidTransmitSettingSet, &record, sizeof record, &returned, 3);
  }

  // Only the configuration block the driver answered is sent back: an
  // unanswered buffer would overwrite the driver's other words with zeros.
  DWORD block[8] = {};
  if (QueryOid(OID_KX_CONFIGURATION, block, sizeof block, &returned)) {
    // A copy for comparison: the block is sent, and the global copy renewed, only if one of the
    // four words set below really changed.
    DWORD before[8];
    std::memcpy(before, block, sizeof block);
    int phy = 0;
    MapWirelessMode(g_WirelessMode, &phy);
    block[0] = static_cast<DWORD>(m_TxBurst);
    block[2] = static_cast<DWORD>(m_BgProtection);
    block[4] = static_cast<DWORD>(phy);
    block[6] = 0;
    if (std::memcmp(before, block, sizeof block) != 0) {
      SetOidWithRetry(kOidConfigurationSet, block, sizeof block, &returned, 3);
      std::memcpy(g_ConfigurationBlock, block, sizeof block);
    }
  }

  if (g_bBgRegionSettable || g_bARegionSettable) {
    // The 5 GHz code goes into the second byte and the 2.4 GHz code into the lowest: 9 and 1 give
    // 0x0901. Both are sent even if only one of them can be set.
    DWORD region = (static_cast<DWORD>(SelectedRegion(m_Region5List) & 0xFF) << 8) |
                   static_cast<DWORD>(SelectedRegion(m_Region24List) & 0xFF);
    SetOidWithRetry(kOidCountryRegionSet, &region, sizeof region, &returned, 3);
    if (g_pHideDlg && g_pHideDlg->m_pRegistryProxy)
      ReadWirelessModeAndChannel(*g_pHideDlg->m_pRegistryProxy, &FitWirelessMode);
  }

  BYTE rates[8];
  // Needs the rate index that SaveSettings has limited to the mode; all eight bytes are sent, with
  // zeros for unused places.
  AdvanceDesiredRates(BandTextToWirelessMode(m_BandText), m_TxRateIndex, TextToMcs(m_McsText), rates);
  SetOidWithRetry(OID_802_11_DESIRED_RATES, rates, sizeof rates, &returned, 3);

  const int locked = g_pCurrentProfile && g_pCurrentProfile->LockBssid == 1;
  // The first argument is 0 when the current profile is locked to one access point, otherwise 1,
  // including when there is no current profile.
  return SetCcx2Control(locked ? 0 : 1, ccx) != FALSE;
}

}  // namespace corvina
