// The second half of the Config page's APPLY: every value of the page into
// ApDefault, ApDefault over the class key, then the driver in this page's
// own order. The records and the rules they follow are the start-up
// apply's (ApRecords.h), so a restart gives the driver what APPLY gave it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"
#include "softap/ApRecords.h"
#include "softap/ApRegistry.h"
#include "softap/ConfigPage.h"
#include "softap/HideDlg.h"
#include "softap/KvPropSheet.h"
#include "softap/UiStr.h"

namespace belvane {

namespace {

constexpr REGSAM kReadAccess = 0x20019;
constexpr REGSAM kAllAccess = 0xF003F;

// Writes the values in order until one is not stored; the change is then
// taken back whole (ApDefaultChange), so nothing after it is written.
class ValueWriter {
 public:
  ValueWriter(HKEY key, std::string path) : m_Key(key), m_Path(std::move(path)) {}
  void Text(const char* name, const CString& text) {
    if (!m_Failed && ApRegSetText(m_Key, name, text, m_Path.c_str()) != ERROR_SUCCESS) m_Failed = true;
  }
  void Number(const char* name, long number) {
    if (!m_Failed && ApRegSetNumber(m_Key, name, number, m_Path.c_str()) != ERROR_SUCCESS) m_Failed = true;
  }
  void Dword(const char* name, DWORD value) {
    if (!m_Failed && ApRegSetValue(m_Key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value, m_Path.c_str()) !=
        ERROR_SUCCESS)
      m_Failed = true;
  }
  void Fail() { m_Failed = true; }
  bool Failed() const { return m_Failed; }

 private:
  HKEY m_Key;
  std::string m_Path;
  bool m_Failed = false;
};

}  // namespace

BOOL CConfigPage::ApplySettings() {
  const ApSecuritySettings& sec = m_Security;
  DWORD returned = 0;

  // 1. Page adjustments.
  if (m_TxRateCombo.GetCount() > 0) {
    const int sel = m_TxRateCombo.GetCurSel();
    m_TransRate = sel == CB_ERR ? 0 : sel;
  } else {
    m_TransRate = 0;
  }
  FitApWirelessModeName(m_BandText);
  const int code = BandCode();
  g_CurrentWirelessMode = code;
  if (code == 1 || code == 2 || code == 4) m_BgProtection = 0;
  if ((code == 1 && m_TransRate > 4) || ((code == 2 || code == 4) && m_TransRate > 8)) m_TransRate = 0;
  // The page takes any number for the thresholds (and loads what the
  // station left in the class key): one the driver cannot use is stored
  // and sent as the soft-AP's default, as the start-up apply sends it.
  m_RtsThresh = static_cast<int>(ApUsableThreshold(kApRtsThreshold, m_RtsThresh));
  m_FragThresh = static_cast<int>(ApUsableThreshold(kApFragThreshold, m_FragThresh));
  SelectedText(m_ChannelCombo, m_ChannelText);
  const int channel = ChannelTextToNumber(m_ChannelText);
  const int extCode = m_ExtChannelCombo.GetCurSel() == CB_ERR
                          ? 0
                          : ExtChannelCode(m_Bandwidth, m_ExtChannelText, m_ChannelText);
  // The stored 802.11n word: mode, MCS, 40 MHz, guard interval, STBC,
  // transmit mode 2, HT mode, extension channel.
  const DWORD transmitWord = (static_cast<DWORD>(code) & 0xF) | ((static_cast<DWORD>(TextToMcs(m_McsText)) & 0x7F) << 4) |
                             (static_cast<DWORD>(m_Bandwidth & 1) << 11) | (static_cast<DWORD>(m_GuardInterval & 1) << 12) |
                             (static_cast<DWORD>(m_Stbc & 1) << 13) | (2u << 14) |
                             (static_cast<DWORD>(m_HtMode & 1) << 16) | (static_cast<DWORD>(extCode & 3) << 17);

  // The secrets go through the transform before anything is written: one
  // it cannot take (never stored in the clear) leaves the whole change
  // unstored, so no key holds a security mode without its key.
  CString radiusKey, wpaPsk, wepKeys[4];
  bool secretsReady = EncryptSecret(sec.RadiusKey, &radiusKey) && EncryptSecret(sec.WPAPSK, &wpaPsk);
  for (int k = 0; k < 4 && secretsReady; ++k) secretsReady = EncryptSecret(sec.WEPKey[k], &wepKeys[k]) != FALSE;

  // 2. ApDefault, in order.
  const std::string apDefault = std::string(g_AdapterClassKeyPath) + "\\ApDefault";
  ApDefaultChange change;
  HKEY key = nullptr;
  const bool opened = ApRegOpenKey(HKEY_LOCAL_MACHINE, apDefault.c_str(), 0, kAllAccess, &key) == ERROR_SUCCESS;
  ValueWriter w(key, apDefault);
  if (!opened || !secretsReady) w.Fail();
  w.Number("WirelessMode", code);
  w.Number("TransRate", m_TransRate);
  w.Number("TXPower", m_TxPower);
  w.Number("Channel", channel);
  w.Number("BeaconPeriod", m_BeaconPeriod);
  w.Number("BGProtection", m_BgProtection);
  if (g_bRegion24Settable) w.Number("CountryRegion", m_CountryRegion);
  if (g_bRegion5Settable) w.Number("CountryRegionABand", m_CountryRegionABand);
  w.Number("PreambleType", m_PreambleType);
  w.Number("RtsThresh", m_RtsThresh);
  w.Number("FragThresh", m_FragThresh);
  w.Number("TXBurst", m_TxBurst);
  w.Number("TurboRate", m_TurboRate);
  w.Number("NoForwarding", m_NoForwarding);
  w.Number("HideSSID", m_HideSsid);
  w.Number("ShortSlot", m_ShortSlot);
  w.Number("AuthenType", sec.AuthenType > 9 ? 0 : sec.AuthenType);
  g_AppliedAuthMode = sec.AuthenType;
  w.Number("Encryption", MapEncryption(sec.Encryption));
  // The decimal text of the 32-bit address, the form both readers take.
  CString radiusIp;
  radiusIp.Format("%lu", static_cast<unsigned long>(sec.RadiusIP));
  w.Text("RadiusIP", radiusIp);
  w.Number("RadiusPort", sec.RadiusPort);
  w.Text("RadiusKey", radiusKey);
  w.Number("RekeyInterval", sec.RekeyInterval);
  w.Number("RekeyMethod", sec.RekeyMethod);
  w.Text("WPAPSK", wpaPsk);
  g_WpaPassphrase = sec.WPAPSK;
  w.Number("WEPKeyUse", sec.WEPKeyUse + 1);
  for (int k = 0; k < 4; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "WEPKey%dType", k + 1);
    w.Number(name, sec.WEPKeyType[k]);
  }
  for (int k = 0; k < 4; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "WEPKey%d", k + 1);
    w.Text(name, wepKeys[k]);
  }
  w.Number("AutoChannelSelect", m_AutoChannelSelect);
  w.Text("SSID", m_Ssid);
  w.Number("IdleTime", m_IdleTime);
  if (g_bHtSupported) {
    w.Dword("TransmitSetting", transmitWord);
    w.Number("AllowBW40Capability", IsDlgButtonChecked(IDC_ALLOW_BW40) == BST_CHECKED ? 1 : 0);
  }
  ApRegCloseKey(key);

  // 3. ApDefault over the class key; a change either key did not take
  // whole is taken back from both.
  if (w.Failed() || !change.CopyOverClassKey()) w.Fail();
  change.Keep(!w.Failed());

  // 4. The page shows the channel as stored.
  m_ChannelText = ChannelNumberToText(channel);
  if (channel == 208 || channel == 212 || channel == 216) m_ChannelText.Format("%d", channel);

  // 5. Channel and beacon period into the driver's configuration.
  NDIS_802_11_CONFIGURATION config = {};
  const bool haveConfig = QueryApOid(OID_802_11_CONFIGURATION, &config, sizeof config, &returned) != FALSE;
  const NDIS_802_11_CONFIGURATION before = config;
  if (m_AutoChannelSelect == 0 && ApChannelToKhz(channel) != 0) config.DSConfig = ApChannelToKhz(channel);
  config.BeaconPeriod = static_cast<ULONG>(m_BeaconPeriod);

  // 6. Country region.
  if (g_bRegion24Settable || g_bRegion5Settable) {
    const DWORD word = static_cast<DWORD>(m_CountryRegionABand) * 256 + static_cast<DWORD>(m_CountryRegion);
    SendApU32(OID_KX_AP_COUNTRY_REGION, word);
    g_CountryRegion = word;
    FillChannelList();
  }
  // 7. Wireless mode.
  SendApU32(OID_KX_AP_WIRELESS_MODE, static_cast<DWORD>(code));
  // 8. Configuration, when it changed (a driver that did not answer has
  // nothing to patch).
  if (haveConfig) SendApRecordIfChanged(OID_802_11_CONFIGURATION, config, before);
  // 9. 802.11n transmit setting.
  if (g_bHtSupported) {
    const _AP_TRANSMIT_SETTING_DATA t = ApTransmitSettingFromWord(transmitWord);
    SetApOidWithRetry(OID_KX_AP_TRANSMIT_SETTING, &t, sizeof t, &returned, kApApplyAttempts);
  }
  // 10. Rates.
  if (code != 6) {
    BYTE rates[8];
    FillApRates(code, m_TransRate, rates);
    SetApOidWithRetry(OID_802_11_DESIRED_RATES, rates, sizeof rates, &returned, kApApplyAttempts);
  }
  // 11. Preamble; 12. thresholds; 13. transmit power.
  SendApU32IfChanged(OID_KX_AP_PREAMBLE, m_PreambleType == 1 ? 1 : 0);
  SendApU32IfChanged(OID_802_11_RTS_THRESHOLD, static_cast<DWORD>(m_RtsThresh));
  SendApU32IfChanged(OID_802_11_FRAGMENTATION_THRESHOLD, static_cast<DWORD>(m_FragThresh));
  SendApU32(OID_KX_AP_TX_POWER, ApTxPowerPercent(m_TxPower));
  // 14. The access point's own configuration.
  _AP_CONFIG_DATA apConfig = {};
  if (QueryApOid(OID_KX_AP_CONFIG, &apConfig, sizeof apConfig, &returned)) {
    const _AP_CONFIG_DATA previous = apConfig;
    apConfig.TxBurst = static_cast<DWORD>(m_TxBurst);
    apConfig.TurboRate = static_cast<DWORD>(m_TurboRate);
    apConfig.NoForwarding = static_cast<DWORD>(m_NoForwarding);
    apConfig.HideSsid = static_cast<DWORD>(m_HideSsid);
    apConfig.BgProtection = ApBgProtection(code, m_BgProtection);
    apConfig.ShortSlot = static_cast<DWORD>(m_ShortSlot);
    apConfig.IdleTime = static_cast<WORD>(m_IdleTime & 0xFFFF);
    SendApRecordIfChanged(OID_KX_AP_CONFIG, apConfig, previous);
  }
  // 15. Authentication.
  const int auth = sec.AuthenType == 5 || sec.AuthenType > 9 || sec.AuthenType < 0 ? 0 : sec.AuthenType;
  SendApU32(OID_802_11_AUTHENTICATION_MODE, static_cast<DWORD>(auth));
  // 16. Effective encryption: the start-up apply's rule.
  const int encryption = ApEffectiveEncryption(auth, sec.Encryption);
  g_bWdsAllowed = encryption < 4 ? 1 : 0;
  if (g_pHideDlg && g_pHideDlg->m_pSheet && g_pHideDlg->m_pSheet->GetSafeHwnd()) g_pHideDlg->m_pSheet->RefreshWds();
  // 17. WDS.
  HKEY readKey = nullptr;
  ApRegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKeyPath, 0, kReadAccess, &readKey);
  const _AP_WDS_DATA wds = ApWdsRecord(readKey, g_AppliedAuthMode, encryption, g_WpaPassphrase);
  ApRegCloseKey(readKey);
  SetApOidWithRetry(OID_KX_AP_WDS, &wds, sizeof wds, &returned, kApApplyAttempts);
  // 18. Encryption.
  SendApU32(OID_802_11_ENCRYPTION_STATUS, static_cast<DWORD>(encryption));
  // 19. RADIUS server or pre-shared key.
  if (auth == 3 || auth == 6 || auth == 8) {
    _AP_RADIUS_DATA radius = {};
    radius.ServerAddress = sec.RadiusIP;
    radius.ServerPort = static_cast<DWORD>(sec.RadiusPort);
    std::memcpy(radius.SharedSecret, sec.RadiusKey.GetString(),
                std::min<size_t>(static_cast<size_t>(sec.RadiusKey.GetLength()), sizeof radius.SharedSecret));
    _AP_RADIUS_DATA current = {};
    if (QueryApOid(OID_KX_AP_RADIUS, &current, sizeof current, &returned))
      SendApRecordIfChanged(OID_KX_AP_RADIUS, radius, current);
    else
      SetApOidWithRetry(OID_KX_AP_RADIUS, &radius, sizeof radius, &returned, kApApplyAttempts);
  }
  const bool badPsk = (auth == 4 || auth == 7 || auth == 9) && !SendApWpaKey(sec.WPAPSK, m_Ssid);
  // 20. Group rekey.
  if (auth == 3 || auth == 4 || auth == 6 || auth == 7 || auth == 8 || auth == 9) {
    _AP_REKEY_DATA rekey = {};
    rekey.Method = static_cast<DWORD>(sec.RekeyMethod);
    rekey.Interval = static_cast<DWORD>(sec.RekeyInterval);
    _AP_REKEY_DATA current = {};
    if (QueryApOid(OID_KX_AP_REKEY, &current, sizeof current, &returned))
      SendApRecordIfChanged(OID_KX_AP_REKEY, rekey, current);
    else
      SetApOidWithRetry(OID_KX_AP_REKEY, &rekey, sizeof rekey, &returned, kApApplyAttempts);
  }
  // 21. WEP keys.
  CString badKeys;
  if (encryption == 0 || auth == 1) badKeys = SendApWepKeys(sec.WEPKey, sec.WEPKeyUse);
  // 22. SSID.
  SendApSsid(m_Ssid);
  // 23. What the hidden window's status check compares with the driver.
  if (g_pHideDlg) {
    g_pHideDlg->m_AppliedAuthMode = auth;
    g_pHideDlg->m_AppliedEncryption = encryption;
    g_pHideDlg->m_WpaPassphrase = sec.WPAPSK;
    for (int k = 0; k < 4; ++k) g_pHideDlg->m_WepKeys[k] = sec.WEPKey[k];
    g_pHideDlg->m_DefaultWepKey = sec.WEPKeyUse;
    g_pHideDlg->m_Ssid = m_Ssid;
  }

  // 24. The driver has the settings now; what did not reach the registry
  // would be lost at the next start, so the user is told.
  if (badPsk) ShowMessage(g_UiStr.IDS_MSGPSKKEYINVALID);
  if (!badKeys.IsEmpty()) {
    CString text;
    text.Format("%s (%s)", static_cast<LPCSTR>(g_UiStr.IDS_MSGWEPKEYINVALID), static_cast<LPCSTR>(badKeys));
    ShowMessage(text);
  }
  if (w.Failed()) {
    ShowMessage(g_UiStr.IDS_REGISTRYFAIL);
    return FALSE;
  }
  return TRUE;
}

}  // namespace belvane
