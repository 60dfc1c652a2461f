/*
 * Queues scans, connects and associations for the driver and carries them out from the front.
 * AddAction merges a new entry with those waiting and tells the caller whether to run ActionExec
 * now; ActionExec stops after a scan, leaving later entries for another call. A connect travels as
 * a heap record that the queue owns: its adapter settings go to the driver first, then the connect
 * request. WPS credentials are turned into such records and enter by the same queue.
 */
#include "station/shell/ActionQueue.h"

#include <cstring>
#include <string>

#include "platform/win32/crt.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/BssIeParser.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/WlanConnector.h"
#include "station/device/OsHelpers.h"
#include "station/device/PrivateOids.h"
#include "station/device/WholeFile.h"
#include "station/profiles/ProfileActivation.h"
#include "station/resources/Resources.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/ChannelList.h"
#include "station/shell/HideDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/ScanLists.h"

namespace corvina {

// Returns true when logging is switched off, so false can come only from the append itself.
bool AppendDebugText(const char* text) {
  char flag[8] = {};
  ReadIniString("Advance", "OpenFile", "0", flag);
  if (std::strcmp(flag, "1") != 0) return true;
  std::string line;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') line += '\r';
    line += *p;
  }
  return AppendWhole("C:\\Corvina_test.txt", line);
}

namespace {

constexpr DWORD OID_802_11_STATISTICS = 0x0D020212;
constexpr DWORD kStatisticsSize = 200;
constexpr UINT_PTR kWepStatisticsTimer = 3;
constexpr int kChannel14Khz = 2484000;
// Bit 11 of the transmit setting, the one ApplyTransmitSetting reads into BW.
constexpr DWORD kBandwidth40Bit = 0x800;

// Takes `count` bits starting at bit `first`; count must stay below 32 for the shift to be
// defined. Bits(0x100812, 4, 7) shifts to 0x10081 and masks with 0x7F, giving 1.
DWORD Bits(DWORD word, int first, int count) { return (word >> first) & ((1u << count) - 1); }

// Reads the statistics the monitor compares after an open or shared-key WEP
// connect (a wrong key shows as received frames that never decrypt).
void ReadWepStatistics() {
  BYTE statistics[kStatisticsSize] = {};
  DWORD received = 0;
  DWORD returned = 0;
  QueryOid(OID_802_11_STATISTICS, statistics, sizeof statistics, &returned);
  QueryOid(OID_GEN_RCV_OK, &received, sizeof received, &returned);
}

void AppendTransmitDebugLine(const TRANSMIT_SETTING_BLOCK& b) {
  char line[160];
  std::snprintf(line, sizeof line,
           "ActionExec: PhyMode = %d, HtMode = %d, TransmitNo = %d, BW = %d, SHORTGI = %d, STBC = %d, MCS = %d\n",
           static_cast<int>(b.PhyMode), b.HtMode, b.TransmitNo, b.BW, b.ShortGI, b.STBC, b.MCS);
  AppendDebugText(line);
}

// Reads the driver's block before changing it, so fields that ApplyTransmitSetting does not touch
// go back as the driver gave them.
void SendTransmitSetting() {
  TRANSMIT_SETTING_BLOCK block = {};
  DWORD returned = 0;
  QueryOid(OID_KX_TRANSMIT_SETTING, &block, sizeof block, &returned);
  ApplyTransmitSetting(g_TransmitSetting, &block);
  AppendTransmitDebugLine(block);
  SetOidWithRetry(OID_KX_TRANSMIT_SETTING, &block, sizeof block, &returned, 3);
}

// Does nothing when neither band's region can be set. The wireless mode and channel are read again
// afterwards, with FitWirelessMode passed along, because a new region can change which ones fit.
void SendCountryRegion(CRegistryProxy* proxy) {
  if (!proxy || (!g_bBgRegionSettable && !g_bARegionSettable)) return;
  DWORD region = ReadCountryRegion(*proxy);
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_COUNTRY_REGION, &region, sizeof region, &returned, 3);
  ReadWirelessModeAndChannel(*proxy, &FitWirelessMode);
}

void SendDesiredRates(const BYTE rates[8]) {
  DWORD returned = 0;
  SetOidWithRetry(OID_802_11_DESIRED_RATES, rates, 8, &returned, 3);
}

void SendConfiguration(DWORD block[8]) {
  // Word 6 is the driver's own; every sender clears it.
  block[6] = 0;
  DWORD returned = 0;
  SetOidWithRetry(OID_KX_CONFIGURATION, block, 8 * sizeof(DWORD), &returned, 3);
}

DWORD ClassKeyCcx2Control() {
  DWORD value = 0;
  if (!ReadCcx2Control(&value)) value = 0;
  return value;
}

// The driver requests that go before a connect, from the record's adapter
// settings or, without them, from the shell's copies.
void SendAdapterSettings(_STATION_PROFILE& record, CRegistryProxy* proxy) {
  DWORD returned = 0;
  if (record.AdapterSettingsValid) {
    if (!record.KeepWirelessMode) {
      DWORD mode = static_cast<DWORD>(g_WirelessMode);
      SetOidWithRetry(OID_KX_WIRELESS_MODE, &mode, sizeof mode, &returned, 3);
    }
    SendConfiguration(record.Configuration);
    SendCountryRegion(proxy);
    // Taken after SendCountryRegion, which reads the wireless mode again. Modes 5, 6, 8 and 9 get
    // no desired rates in this branch, while the branch without record settings sends them for
    // every mode.
    const int mode = g_WirelessMode;
    if (mode != 5 && mode != 6 && mode != 8 && mode != 9) SendDesiredRates(record.DesiredRates);
    // A record locked to one BSSID passes 0 and so gets the altered control bits; any other sends
    // its value as it stands.
    SetCcx2Control(record.LockBssid == 1 ? 0 : 1, record.CCX2Control);
    DWORD wpsMode = g_WpsModeSetting;
    SetOidWithRetry(OID_KX_WPS_MODE, &wpsMode, sizeof wpsMode, &returned, 3);
  } else {
    SendConfiguration(g_ConfigurationBlock);
    SendCountryRegion(proxy);
    BYTE rates[8] = {};
    DesiredRatesForMode(g_WirelessMode, g_TransmitSetting, rates);
    SendDesiredRates(rates);
  }
}

}  // namespace

// Unpacks the setting word: bits 0-3 PhyMode, 4-10 MCS, 11 BW, 12 ShortGI, 13 STBC, 14-15
// TransmitNo, 16 HtMode. Bits 19-20 override HtMode when they hold 2 or 3, and 2 also forces BW to
// 0. For 0x100812 they hold 2, so HtMode is 2 and BW is 0 although bit 11 is set; MCS is 1 and
// PhyMode 2.
void ApplyTransmitSetting(DWORD w, TRANSMIT_SETTING_BLOCK* b) {
  const DWORD ht = Bits(w, 19, 2);
  b->PhyMode = Bits(w, 0, 4);
  b->TransmitNo = static_cast<BYTE>(Bits(w, 14, 2));
  b->HtMode = static_cast<BYTE>(ht == 2 || ht == 3 ? ht : Bits(w, 16, 1));
  b->MCS = static_cast<BYTE>(Bits(w, 4, 7));
  b->BW = static_cast<BYTE>(ht == 2 ? 0 : Bits(w, 11, 1));
  b->STBC = static_cast<BYTE>(Bits(w, 13, 1));
  b->ShortGI = static_cast<BYTE>(Bits(w, 12, 1));
}

void DesiredRatesForMode(int mode, DWORD transmitSetting, BYTE rates[8]) {
  // Rates are in units of 500 kbit/s: 0x16 is 22, or 11 Mbit/s, and 0x6C is 108, or 54 Mbit/s.
  // Zeros fill the unused places of the eight-byte list.
  static const BYTE kB[8] = {0x16, 0x0B, 0x04, 0x02, 0, 0, 0, 0};
  static const BYTE kOfdm[8] = {0x6C, 0x60, 0x48, 0x30, 0x24, 0x18, 0x12, 0x0C};
  static const BYTE kMixed[8] = {0x6C, 0x60, 0x48, 0x30, 0x16, 0x0B, 0x04, 0x02};
  static const BYTE kTopOnly[8] = {0x6C, 0, 0, 0, 0, 0, 0, 0};
  const BYTE* pick = kMixed;
  if (mode == 1) {
    pick = kB;
  } else if (mode == 2 || mode == 4) {
    pick = kOfdm;
  } else if (mode == 5 || mode == 6 || mode == 8 || mode == 9) {
    // In these modes the full mixed list goes out only when the MCS field is 33; any other value
    // offers 54 Mbit/s alone. Modes named in no branch, such as 0 and 3, keep the mixed list.
    pick = Bits(transmitSetting, 4, 7) == 33 ? kMixed : kTopOnly;
  }
  std::memcpy(rates, pick, 8);
}

// Unless sendUnchanged is exactly 1, bits 5, 8 and 10 are cleared and the 0xFA00 bits set: 0x521
// becomes 0xFA01.
BOOL SetCcx2Control(int sendUnchanged, DWORD value) {
  if (sendUnchanged != 1) value = (value & ~0x520u) | 0xFA00u;
  DWORD returned = 0;
  return SetOidWithRetry(OID_KX_CCX2_CONTROL, &value, sizeof value, &returned, 3);
}

// Takes over `data` and returns TRUE when the caller should run ActionExec now. A new scan
// replaces a waiting one and goes to the end; a new connect takes the place of the waiting one.
// FALSE means the entry is queued but must wait for a later ActionExec call.
BOOL CHideDlg::AddAction(int type, void* data) {
  if (type == ACTION_CONNECT && data) {
    // The queue takes the record itself; the current-profile copy must never
    // be the queued block.
    if (data == g_pCurrentProfile) g_pCurrentProfile = nullptr;
    CopyConnectRecord(&g_pCurrentProfile, static_cast<const _STATION_PROFILE*>(data));
  }
  int replaced = 0;
  // Walks backwards because RemoveAt shifts the entries behind the removed one, which have been
  // visited already.
  for (INT_PTR i = g_ActionQueue.GetSize() - 1; i >= 0; --i) {
    _ACTION_DATA& queued = g_ActionQueue.ElementAt(i);
    if (queued.Type == ACTION_SCAN && type == ACTION_SCAN) {
      g_ActionQueue.RemoveAt(i);
    } else if (queued.Type == ACTION_CONNECT && type == ACTION_CONNECT) {
      // A record queued a second time is kept, since releasing it would leave the new entry
      // pointing at freed memory.
      if (queued.Data != data) ReleaseConnectRecord(static_cast<_STATION_PROFILE*>(queued.Data));
      if (!replaced) {
        queued.Data = data;
        replaced = 1;
      } else {
        g_ActionQueue.RemoveAt(i);
      }
    }
  }
  if (!replaced) {
    _ACTION_DATA entry;
    entry.Type = type;
    entry.Data = data;
    g_ActionQueue.Add(entry);
  }

  const INT_PTR count = g_ActionQueue.GetSize();
  if (count == 0) return FALSE;
  if (count == 1) return TRUE;
  const int first = g_ActionQueue[0].Type;
  // A scan in front with more behind it, such as a scan followed by a new connect, is left for a
  // later call.
  if (first == ACTION_SCAN) return FALSE;
  if (first == ACTION_CONNECT && g_ActionQueue[1].Type == ACTION_SCAN && g_pCurrentProfile &&
      g_pCurrentProfile->PasswordMode == 0 && g_pCurrentProfile->TunnelProtocol == 6)
    return FALSE;
  return TRUE;
}

// Sends the settings even when the record asks for no connect. The record is only borrowed here;
// ActionExec releases it after this returns.
void CHideDlg::ExecuteConnect(_STATION_PROFILE* record) {
  StopWapiConnection();
  if (!record) return;
  // Channel 14 allows 20 MHz only: the 40 MHz bit goes for good.
  if (record->Channel == kChannel14Khz) g_TransmitSetting &= ~kBandwidth40Bit;
  // Must follow the channel 14 test, so that the cleared 40 MHz bit reaches the driver with this
  // connect.
  if (g_bHtSettingSupported == 1) SendTransmitSetting();
  SendAdapterSettings(*record, m_pRegistryProxy);

  if (record->ConnectNow == 1 && record->SSID.SsidLength != 0) {
    const int adhoc =
        record->NetworkType == 0 && g_pSiteList ? IsAdhocSsidInScan(g_pSiteList, kScanBufferSize, record->SSID) : 0;
    _CONNECT_REQUEST request = {g_bWscMode, record, adhoc, &m_hCertModule, &m_hEapFastModule};
    if (m_Wlan.Connect(request) == kConnectMethodNotUsable) PostMessage(UM_CONNECT_REFUSED, 0, 0);
    // Puts the class key's control value back unaltered, replacing what SendAdapterSettings may
    // have sent for this record.
    SetCcx2Control(1, ClassKeyCcx2Control());
  }
  g_bWepKeyError = 0;

  // Only infrastructure WEP with open (0) or shared (1) authentication is watched: the access
  // point can accept the join although the key is wrong. The timer allows ten seconds before the
  // check.
  const bool wepInfrastructure =
      (record->AuthMode == 0 || record->AuthMode == 1) && record->CipherMode == 0 && record->NetworkType == 1;
  if (wepInfrastructure) {
    g_bWepStatisticsArmed = 1;
    ReadWepStatistics();
    SetTimer(kWepStatisticsTimer, 10000, nullptr);
  } else {
    g_bWepStatisticsArmed = 0;
  }
}

void CHideDlg::ActionExec() {
  while (g_ActionQueue.GetSize() > 0) {
    // Copied and removed before it runs, so an AddAction made during the action cannot merge with,
    // or release, the entry in progress.
    const _ACTION_DATA action = g_ActionQueue[0];
    g_ActionQueue.RemoveAt(0);
    if (action.Type == ACTION_SCAN) {
      g_bScanPending = 1;
      // A scan that did not start sends no result message: nothing is
      // pending, and the survey must not stay disabled.
      if (m_Wlan.Scan() != ERROR_SUCCESS) g_bScanPending = 0;
      break;  // the rest waits for the next call
    }
    switch (action.Type) {
      case ACTION_CONNECT: {
        auto* record = static_cast<_STATION_PROFILE*>(action.Data);
        // A connect queued while the radio is off is dropped.
        if (g_bRadioOn) ExecuteConnect(record);
        // The queue owns the record and every block it points to.
        ReleaseConnectRecord(record);
        break;
      }
      case ACTION_ASSOCIATE_SSID:
      case ACTION_ASSOCIATE_BSSID: {
        g_bWepKeyError = 0;
        DWORD returned = 0;
        if (action.Data) {
          if (action.Type == ACTION_ASSOCIATE_SSID) {
            SetOidWithRetry(OID_802_11_SSID, action.Data, sizeof(NDIS_802_11_SSID), &returned, 3);
            SetCcx2Control(1, ClassKeyCcx2Control());
          } else {
            SetOidWithRetry(OID_802_11_BSSID, action.Data, 6, &returned, 3);
            // Joining a fixed BSSID passes 0 and so alters the control bits, as
            // SendAdapterSettings does for a locked record; joining by SSID sends the value
            // unchanged.
            SetCcx2Control(0, ClassKeyCcx2Control());
          }
        }
        if (g_bWepStatisticsArmed) ReadWepStatistics();
        FreeGlobalBlock(action.Data);
        break;
      }
      default:
        break;
    }
  }
  // Also reached when a scan ended the loop with entries still waiting.
  g_AdvanceChangeState = 0;
}

void CHideDlg::RequestScan() {
  m_ScanCounter = 0;
  if (AddAction(ACTION_SCAN, nullptr)) ActionExec();
}

// Without an active profile connection it queues a copy of the current record, because the queue
// releases what it is given. With one it applies the active profile again, but only when the
// record is not locked to a BSSID. The result is 0 on every path.
int CHideDlg::Reconnect() {
  if (!g_pCurrentProfile) return 0;
  if (g_bConnectFromProfile != 1) {
    _STATION_PROFILE* copy = nullptr;
    if (!CopyConnectRecord(&copy, g_pCurrentProfile)) return 0;
    // Makes SendAdapterSettings use the shell's present settings instead of those stored in the
    // record.
    copy->AdapterSettingsValid = 0;
    if (AddAction(ACTION_CONNECT, copy)) ActionExec();
  } else if (g_pCurrentProfile->LockBssid == 0) {
    ApplyActiveProfile(0, 1, 0);
  }
  return 0;
}

// Maps WPS authentication flags to NDIS modes: 4 is WPA-PSK, 7 WPA2-PSK, 3 WPA, 6 WPA2, 1 shared.
// The mixed value 0x0022 is taken as WPA-PSK, and anything unlisted as open.
int AuthModeOfWsc(ULONG type) {
  switch (type) {
    case 0x0002: return 4;
    case 0x0004: return 1;
    case 0x0008: return 3;
    case 0x0010: return 6;
    case 0x0020: return 7;
    case 0x0022: return 4;
    default: return 0;
  }
}

// Maps WPS encryption flags to NDIS states: 0 is WEP, 4 TKIP, 6 AES, 1 no encryption. The mixed
// value 0x000C, TKIP and AES together, is taken as TKIP.
int CipherModeOfWsc(ULONG type) {
  switch (type) {
    case 0x0002: return 0;
    case 0x0004:
    case 0x000C: return 4;
    case 0x0008: return 6;
    default: return 1;
  }
}

namespace {

DWORD WpsChannelFrequency() {
  for (const ChannelFrequency& c : ChannelFrequencyTable)
    if (c.Channel == g_WpsChannel) return c.FrequencyKhz;
  return 0;
}

}  // namespace

// Fills the record from one WPS credential. FALSE for a bad index or an unusable WEP key can leave
// the record partly filled, and releasing it stays with the caller.
BOOL BuildWpsConnectRecord(int index, _STATION_PROFILE* record) {
  if (!record || index < 0 || index >= kWscCredentialSlots) return FALSE;
  const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, index);
  CHideDlg* hide = g_pHideDlg;

  record->AdapterSettingsValid = 0;
  record->ProfilePSMode = hide && hide->m_pRegistryProxy ? ReadPSMode(*hide->m_pRegistryProxy) : 0;
  record->FragThresh = 0;
  record->TXPower = 0;
  record->RtsThresh = 2347;
  record->PreambleType = 2;
  record->NetworkType = 1;
  record->LeapEnabled = 0;
  record->AuthMode = AuthModeOfWsc(c.AuthType);
  record->CipherMode = CipherModeOfWsc(c.EncryType);

  // The length comes from the credential, so it is capped at the key array's size before any copy
  // uses it.
  const ULONG keyLength = c.KeyLength <= sizeof c.Key ? c.KeyLength : sizeof c.Key;
  if (record->AuthMode == 4 || record->AuthMode == 7) {
    // The string supplies the terminator that a key filling the whole array would lack.
    SetRecordPsk(record, std::string(reinterpret_cast<const char*>(c.Key), keyLength).c_str());
    record->WPAPSKLength = static_cast<int>(keyLength);
  }
  if (c.EncryType == 0x0002 && keyLength != 0) {
    // 5 and 13 characters are the key itself, 10 and 26 its hex digits; a
    // key of any other length cannot be a 40- or 104-bit WEP key, and
    // joining with it would fail only at the access point.
    if (keyLength != 5 && keyLength != 10 && keyLength != 13 && keyLength != 26) {
      g_bWepKeyError = 1;
      return FALSE;
    }
    BYTE material[32] = {};
    ULONG length = keyLength;
    if (keyLength == 10 || keyLength == 26) {
      length = keyLength / 2;
      // Room for 26 digits and the terminator; 26 digits yield 13 key bytes, 10 yield 5.
      char hex[27] = {};
      std::memcpy(hex, c.Key, keyLength);
      HexToBytes(hex, material, static_cast<int>(length));
    } else {
      std::memcpy(material, c.Key, keyLength);
    }
    // The slot is always 0 to 3, while the block keeps the full index with the top bit marking the
    // transmit key: index 1 goes to slot 1 as 0x80000001.
    const int slot = static_cast<int>(c.KeyIndex & 3);
    int size = 0;
    NDIS_802_11_KEY* key = AllocKeyBlock(c.KeyIndex | 0x80000000u, material, length, &size);
    if (!key) return FALSE;
    WepKeyBlock(*record, slot) = key;
    WepKeyBlockSize(*record, slot) = size;
  }

  SetRecordSsid(&record->SSID, c.Ssid, c.SsidLength <= 32 ? c.SsidLength : 32);
  std::memcpy(record->Bssid, c.MacAddress, 6);
  record->LockBssid = 0;
  record->Filled = 1;

  const DWORD wpsFrequency = WpsChannelFrequency();
  if (g_pSiteList) record->Channel = static_cast<int>(GetBssFrequency(g_pSiteList, kScanBufferSize, g_WpsBssid, wpsFrequency));
  if (hide && hide->m_Wlan.PrivateOids()) hide->m_Wlan.PrivateOids()->SetDesiredBssid(c.MacAddress);
  if (g_pSiteList)
    record->Channel = static_cast<int>(GetBssFrequency(g_pSiteList, kScanBufferSize, c.MacAddress, wpsFrequency));
  // Without this ExecuteConnect would send the settings and skip the connect.
  record->ConnectNow = 1;
  return TRUE;
}

// Queues a connect with the selected WPS credential. The result 1 means a record could be built
// from it, not that the connection succeeded or has even started.
int QueueProfileConnect(int) {
  // The driver's count is not trusted past the table's eight slots.
  const ULONG stored = WscCredentialCount(WscCredentialTable);
  const int count = static_cast<int>(stored < ULONG(kWscCredentialSlots) ? stored : ULONG(kWscCredentialSlots));
  g_bWscMode = 1;
  g_ConnectOrigin = 0;
  if (count <= 0) return 0;
  StopWapiConnection();
  // While cycling, the cycle position chooses the credential; otherwise the position follows the
  // selection, so a later cycle starts from there.
  if (g_bWscCycle == 1)
    g_WscCredentialIndex = g_WscCyclePosition;
  else
    g_WscCyclePosition = g_WscCredentialIndex;

  _STATION_PROFILE* record = AllocConnectRecord();
  if (!record) return 0;
  int queued = 0;
  if (BuildWpsConnectRecord(g_WscCredentialIndex, record)) {
    queued = 1;
    if (g_pHideDlg) {
      if (g_pHideDlg->AddAction(ACTION_CONNECT, record)) g_pHideDlg->ActionExec();
    } else {
      ReleaseConnectRecord(record);
    }
  } else {
    ReleaseConnectRecord(record);
    if (g_pHideDlg) g_pHideDlg->UpdateTrayIcon(IDI_TRAY_WEP_ERROR);
  }
  // Moves on even when the credential was unusable, so the next call tries another. With three
  // credentials, position 2 steps to 3 and wraps to 0.
  if (g_bWscCycle == 1 && ++g_WscCyclePosition >= count) g_WscCyclePosition = 0;
  return queued;
}

}  // namespace corvina
