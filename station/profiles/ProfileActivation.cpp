/*
 * Turns a stored profile into a connection record and queues it. Activating a profile copies it
 * into the active configuration, or for a user without that right only notes its name; a fresh
 * record then gets the WPS settings loaded beside it, the adapter's settings and last the
 * profile's own. That order matters, because the LEAP fields use a word read with the adapter
 * settings. In WPS mode the profile's fields are left out and the stored credentials drive the
 * connection. The steps share globals for the WPS mode, wireless mode and transmit setting, and
 * the record passes to the action queue at the end.
 */
#include "station/profiles/ProfileActivation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "station/device/AdapterDiscovery.h"
#include "station/device/AdapterSettings.h"
#include "station/device/ClassKeySettings.h"
#include "station/device/DriverRequests.h"
#include "station/device/DwordText.h"
#include "station/device/OsHelpers.h"
#include "station/device/Oids.h"
#include "station/device/ProfileStore.h"
#include "station/device/RegistryProxy.h"
#include "station/device/WpsCredentials.h"
#include "station/device/WscCredentials.h"
#include "station/profiles/PageProfileDlg.h"
#include "station/settings/SettingsGlobals.h"
#include "station/shell/ActionQueue.h"
#include "station/shell/ChannelList.h"
#include "station/shell/HideDlg.h"
#include "station/shell/ScanLists.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"
#include "station/shell/ShowMessageBox.h"

namespace corvina {

namespace {

constexpr DWORD kValueBuffer = 256;

// Decides where the active profile lives: an allowed user's is the stored [Config] copy, another
// user's is just the name in g_UserCurProfile.
bool AllowedUser() {
  return g_bAdministrator || (g_pHideDlg && g_pHideDlg->GetAllowStandardUserSetProfile() == 1);
}

// Reads one key of the profile a record is built from; empty when missing.
struct ActiveConfig {
  // A borrowed reference, so an ActiveConfig must not outlive the reader it was made from.
  const ProfileKeyReader& read;
  std::string Text(const char* key) const { return read(key).str(); }
  // Sets `field` from the key's number when the key has a text.
  template <class T>
  bool Number(const char* key, T* field) const {
    // A missing or empty key returns false and leaves the field alone, so a default set beforehand
    // survives; a text that is no number gives 0 and counts as present.
    const std::string t = Text(key);
    if (t.empty()) return false;
    *field = static_cast<T>(atoi(t.c_str()));
    return true;
  }
  template <size_t N>
  void String(const char* key, char (&field)[N]) const {
    // An empty stored text is treated like a missing key: the record's field is not cleared.
    const std::string t = Text(key);
    if (!t.empty()) SetRecordText(field, t.c_str());
  }
};

// Hex text of a certificate identifier, at most the record's buffer; a
// stored length beyond it is clamped rather than read past the buffer.
void ReadCertData(const ActiveConfig& config, const char* lengthKey, const char* dataKey, int* length,
                  BYTE (&data)[kCertDataMax]) {
  int n = 0;
  if (!config.Number(lengthKey, &n)) return;
  if (n < 0) n = 0;
  if (n > kCertDataMax) n = kCertDataMax;
  const std::string hex = config.Text(dataKey);
  // Starts as zeros so that a short hex text leaves a defined tail. With a length of 20 and 30 hex
  // digits, 15 bytes are decoded and the last 5 stay zero.
  std::vector<BYTE> bytes(static_cast<size_t>(n), 0);
  const int available = static_cast<int>(hex.size() / 2);
  HexToBytes(hex.c_str(), bytes.data(), n < available ? n : available);
  SetRecordCertData(length, data, bytes.data(), bytes.size());
}

// Reads a value of the adapter's class key into a cleared buffer and offers one byte less than its
// size, so a text stored without a terminator still ends inside the buffer.
LSTATUS QueryClassValue(HKEY key, const char* name, char (&buffer)[kValueBuffer], DWORD* size) {
  std::memset(buffer, 0, sizeof buffer);
  *size = sizeof buffer - 1;
  DWORD type = 0;
  return g_pHideDlg->RegQueryValue(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), size, TRUE);
}

// For values stored as decimal text. A failed read leaves `out` unchanged, while a text that is no
// number succeeds with 0.
bool QueryClassNumber(HKEY key, const char* name, long* out) {
  char buffer[kValueBuffer];
  DWORD size = 0;
  if (QueryClassValue(key, name, buffer, &size) != ERROR_SUCCESS) return false;
  *out = strtol(buffer, nullptr, 10);
  return true;
}

// For values stored as a binary number: the first four bytes are taken as they are, without
// parsing. A shorter value is completed by the zeros of the cleared buffer.
bool QueryClassDword(HKEY key, const char* name, DWORD* out) {
  char buffer[kValueBuffer];
  DWORD size = 0;
  if (QueryClassValue(key, name, buffer, &size) != ERROR_SUCCESS) return false;
  DWORD v = 0;
  std::memcpy(&v, buffer, sizeof v);
  *out = v;
  return true;
}

// Clears all the slots first, so an empty list leaves no rate at all; rates beyond the array's
// size are dropped.
void SetRates(_STATION_PROFILE* record, std::initializer_list<BYTE> rates) {
  std::memset(record->DesiredRates, 0, sizeof record->DesiredRates);
  size_t i = 0;
  for (BYTE r : rates)
    if (i < sizeof record->DesiredRates) record->DesiredRates[i++] = r;
}

// Translates the one-based TransRate choice `c` into the record's rates for wireless mode `m`; 0
// or a choice out of range gives the mode's whole list. Rates count in units of 500 kbit/s, so 108
// is 54 Mbit/s.
void ChooseRates(_STATION_PROFILE* record, int m, long c) {
  static const BYTE kOfdm[8] = {12, 18, 24, 36, 48, 72, 96, 108};
  static const BYTE kAll[12] = {2, 4, 11, 22, 12, 18, 24, 36, 48, 72, 96, 108};
  // Mode 1 may use only the first four entries of kAll and mode 2 the eight of kOfdm. In mode 1,
  // choice 3 gives kAll[2], which is 11, while choice 7 becomes 0 and gives 22, 11, 4, 2.
  if ((m == 1 && c > 4) || (m == 2 && c > 8)) c = 0;
  if (m == 5 || m == 6 || m == 8 || m == 9) {
    // In these modes the choice itself has no influence; bits 4 to 10 of the transmit setting
    // decide between the mixed list and the single top rate.
    if ((g_TransmitSetting & 0x7F0) == 0x210)
      SetRates(record, {108, 96, 72, 48, 22, 11, 4, 2});
    else
      SetRates(record, {108});
  } else if (m == 2 || m == 4) {
    if (c >= 1 && c <= 8)
      SetRates(record, {kOfdm[c - 1]});
    else
      SetRates(record, {108, 96, 72, 48, 36, 24, 18, 12});
  } else if (c >= 1 && c <= 12) {
    SetRates(record, {kAll[c - 1]});
  } else if (m == 1) {
    SetRates(record, {22, 11, 4, 2});
  } else {
    SetRates(record, {108, 96, 72, 48, 22, 11, 4, 2});
  }
}

}  // namespace

// Fills the record's adapter part from the class key and the driver, and updates the matching
// globals on the way. It returns 0 without a record or main dialog, or when either opening of the
// key fails; if that is the second one, the record has already been filled.
int FillAdapterSettings(_STATION_PROFILE* record, int includeAdapterSettings, int keepWirelessMode) {
  if (!record || !g_pHideDlg) return 0;
  HKEY key = nullptr;
  if (g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_READ, &key) != ERROR_SUCCESS || !key)
    return 0;
  // Read even when the adapter settings are not wanted, because FillProfileSettingsFrom derives
  // LeapCckm from it; a missing value counts as 0.
  record->CCX2Control = 0;
  QueryClassDword(key, "CCX2Control", &record->CCX2Control);
  if (includeAdapterSettings) {
    record->KeepWirelessMode = keepWirelessMode;
    record->AdapterSettingsValid = 1;
    long mode = 0;
    // Without a stored mode the global keeps its present value. Either way it passes through
    // FitWirelessMode before the rates, the transmit setting and the band are derived from it.
    if (QueryClassNumber(key, "WirelessMode", &mode)) g_WirelessMode = static_cast<int>(mode);
    FitWirelessMode(&g_WirelessMode);
    const int m = g_WirelessMode;
    // Starting rates for the mode; a stored TransRate replaces them further down.
    if (m == 1 || m == 2 || m == 4)
      SetRates(record, {22, 11, 4, 2});
    else if (m == 5 || m == 6 || m == 8 || m == 9)
      SetRates(record, {});
    else
      SetRates(record, {108, 96, 72, 48, 22, 11, 4, 2});
    if (g_bHtSettingSupported) {
      // Zeroed so that bits 17 and 18 of the setting become 0 if the query writes nothing.
      BYTE ht[12] = {};
      DWORD returned = 0;
      QueryOid(0xFF0C0028, ht, sizeof ht, &returned);
      const DWORD b = ht[6];
      DWORD ts = 0;
      const DWORD w = g_TransmitSetting;
      // A stored setting supplies bits 4 to 13, 16, 19 and 20; the driver's two bits go to 17 and
      // 18, the mode to the lowest four, and the upper bits from 21 stay. With 0x210 stored,
      // driver bits 1, mode 5 and an old setting of 0 the result is 0x28215. Without a stored
      // setting, bits 4 to 10 always come out as 0x210, which ChooseRates answers with the mixed
      // list.
      if (QueryClassDword(key, "TransmitSetting", &ts))
        g_TransmitSetting = (ts & 0x193FF0) | ((b & 3) << 17) | (w & 0xFFE08000) | (static_cast<DWORD>(m) & 0xF) | 0x8000;
      else
        g_TransmitSetting = ((b & 3) << 17) | (w & 0xFFE0BA10) | (static_cast<DWORD>(m) & 0xF) | 0xBA10;
    }
    DWORD returned = 0;
    // The driver's block is fetched first and the stored values are laid over it, so a word
    // without a registry value stays as the driver reported it.
    QueryOid(OID_KX_CONFIGURATION, record->Configuration, sizeof record->Configuration, &returned);
    int band = 0;
    MapWirelessMode(g_WirelessMode, &band);
    record->Configuration[4] = static_cast<DWORD>(band);
    long region = 0;
    // The A band's region goes into the second byte: region 1 with A band region 7 gives 1 + 7 *
    // 256 = 1793. Without CountryRegion the A band value isn't read and the record's field stays
    // unchanged.
    if (QueryClassNumber(key, "CountryRegion", &region)) {
      // Any stored text must give a word, not an overflow: the sum is made
      // in 32-bit unsigned arithmetic, the width of the word it is sent as.
      DWORD word = static_cast<DWORD>(region);
      long aband = 0;
      if (QueryClassNumber(key, "CountryRegionABand", &aband)) word += 256u * static_cast<DWORD>(aband);
      record->CountryRegion = static_cast<int>(word);
    }
    long v = 0;
    if (QueryClassNumber(key, "TXBurst", &v)) record->Configuration[0] = static_cast<DWORD>(v);
    if (QueryClassNumber(key, "TurboRate", &v)) record->Configuration[1] = static_cast<DWORD>(v);
    // The stored protection counts only in modes 0 and 3; in other modes the word is forced to 0.
    if (QueryClassNumber(key, "BGProtection", &v))
      record->Configuration[2] = (g_WirelessMode == 0 || g_WirelessMode == 3) ? static_cast<DWORD>(v) : 0;
    if (QueryClassNumber(key, "ShortSlot", &v)) record->Configuration[3] = static_cast<DWORD>(v);
    // Has to follow the rebuilding of g_TransmitSetting above, which ChooseRates reads in modes 5,
    // 6, 8 and 9.
    if (QueryClassNumber(key, "TransRate", &v)) ChooseRates(record, g_WirelessMode, v);
    // Keeps the global copy equal to the block that goes out with the record.
    std::memcpy(g_ConfigurationBlock, record->Configuration, sizeof g_ConfigurationBlock);
  } else {
    record->AdapterSettingsValid = 0;
  }
  RegCloseKey(key);

  // The key is opened again, now for writing. This part runs with or without the adapter settings,
  // so the band always reaches both the record and the "AdhocOfdm" value.
  key = nullptr;
  if (g_pHideDlg->RegOpenKey(HKEY_LOCAL_MACHINE, g_AdapterClassKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS ||
      !key)
    return 0;
  int band = 0;
  MapWirelessMode(g_WirelessMode, &band);
  record->Configuration[4] = static_cast<DWORD>(band);
  char text[16] = {};
  std::snprintf(text, sizeof text, "%d", band);
  g_pHideDlg->RegSetValue(key, "AdhocOfdm", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text)), g_AdapterClassKey, HKEY_LOCAL_MACHINE, FALSE);
  RegCloseKey(key);
  return 1;
}

// Chooses the source of the profile and leaves the filling to FillProfileSettingsFrom, through one
// reader for the keys and one for the EAP blob's hex text.
void FillProfileSettings(_STATION_PROFILE* record) {
  // An allowed user's active configuration is the [Config] copy; any other
  // user's is the named profile itself.
  const bool allowed = AllowedUser();
  // Its section is read once, not once a key.
  const CProfileReader profile = allowed ? CProfileReader(g_AdapterInstanceId, ROLE_STA, "Config")
                                         : CProfileReader(g_AdapterInstanceId, ROLE_PROF, g_UserCurProfile);
  FillProfileSettingsFrom(
      record,
      [&profile](const char* key) {
        // Cleared for each key so that a missing one gives an empty text, which the record builder
        // takes as "not stored".
        char value[kValueBuffer] = {};
        profile.Read(key, value, sizeof value);
        return CString(value);
      },
      [allowed](size_t chars) {
        // `chars` characters into a buffer one longer: the store copies
        // exactly the count it is asked for, and asked for one more it finds
        // the block too short and gives nothing.
        std::vector<char> hex(chars + 1, 0);
        // The blob is kept under a role of its own, but must come from the same configuration as
        // the other keys, so the same right decides here.
        if (allowed)
          ProfileGetString(g_AdapterInstanceId, ROLE_STA_BLOB, "Config", "EapConfigBlob", hex.data(),
                           static_cast<DWORD>(chars));
        else
          ProfileGetString(g_AdapterInstanceId, ROLE_PROF_BLOB, g_UserCurProfile, "EapConfigBlob", hex.data(),
                           static_cast<DWORD>(chars));
        return std::string(hex.data());
      });
}

// Builds the profile part of a record from any source that can answer for a key. A field whose key
// is missing mostly keeps what the record held before. CCX2Control must already be set, and the
// authentication mode is settled early because the key and EAP sections below depend on it.
void FillProfileSettingsFrom(_STATION_PROFILE* record, const ProfileKeyReader& read, const EapBlobReader& readBlob) {
  if (!record) return;
  const ActiveConfig c{read};
  record->LockBssid = 0;
  const std::string ssid = c.Text("SSID");
  if (!ssid.empty()) SetRecordSsid(&record->SSID, reinterpret_cast<const BYTE*>(ssid.data()), ssid.size());
  c.Number("NetworkType", &record->NetworkType);
  // A stored 1 is sent as 2; other values pass unchanged.
  if (c.Number("PreambleType", &record->PreambleType) && record->PreambleType == 1) record->PreambleType = 2;
  // This default stands unless UseRts is non-zero and a threshold is stored, so a threshold left
  // behind by a switched-off option has no effect. Fragmentation follows the same rule.
  record->RtsThresh = 2347;
  int use = 0;
  if (c.Number("UseRts", &use) && use) c.Number("RtsThresh", &record->RtsThresh);
  record->FragThresh = 2346;
  use = 0;
  if (c.Number("UseFrag", &use) && use) c.Number("FragThresh", &record->FragThresh);
  // The comparisons further down use the record's codes, not the stored ones, so the conversion
  // has to come before them.
  if (c.Number("AuthMode", &record->AuthMode)) record->AuthMode = RecordAuthModeFromStored(record->AuthMode);
  c.Number("CipherMode", &record->CipherMode);
  int leap = 0;
  if (c.Number("LeapEnabled", &leap)) record->LeapEnabled = static_cast<BYTE>(leap);
  // Takes bit 1 of the word: 2 gives 1, while 1 gives 0.
  if (record->LeapEnabled) record->LeapCckm = (record->CCX2Control >> 1) & 1;
  // The lengths are those of the texts: a fixed 255 would send the buffer's
  // zero padding as part of the name.
  const std::string leapUser = c.Text("LeapUserName");
  if (!leapUser.empty()) {
    SetRecordText(record->LeapUserName, leapUser.c_str());
    record->LeapUserNameLength = static_cast<int>(FieldTextLength(record->LeapUserName, sizeof record->LeapUserName));
  }
  const std::string leapPassword = c.Text("LeapPassword");
  if (!leapPassword.empty()) {
    SetRecordText(record->LeapPassword, leapPassword.c_str());
    record->LeapPasswordLength =
        static_cast<int>(FieldTextLength(record->LeapPassword, sizeof record->LeapPassword));
  }
  c.Number("Use8021X", &record->Use8021X);
  // LEAP excludes 802.1X. Clearing the flag after it is read and before the next test keeps a LEAP
  // profile from entering the EAP section through it.
  if (record->LeapEnabled) record->Use8021X = 0;

  if (g_bWpaSupported && (record->AuthMode == 3 || record->Use8021X)) {
    c.Number("AuthenProtocol", &record->AuthenProtocol);
    // One stored key serves two record fields: protocol 2 has its own tunnel field, the others
    // share TunnelProtocol.
    if (record->AuthenProtocol == 2)
      c.Number("TunnelProtocol", &record->TtlsTunnelProtocol);
    else
      c.Number("TunnelProtocol", &record->TunnelProtocol);
    c.Number("ProvisioningTunnel", &record->ProvisioningTunnel);
    c.String("ID", record->ID);
    c.String("Password", record->Password);
    c.String("TunnelID", record->TunnelID);
    c.String("TunnelPassword", record->TunnelPassword);
    c.Number("SessionResumption", &record->SessionResumption);
    c.Number("PasswordMode", &record->PasswordMode);
    c.Number("UseClientCert", &record->UseClientCert);
    c.Number("UseSmartCard", &record->UseSmartCard);
    // The identifier is read only while its flag is set, so data left from an earlier choice isn't
    // sent.
    if (record->UseClientCert)
      ReadCertData(c, "ClientCertLen", "ClientCertData", &record->ClientCertLen, record->ClientCertData);
    c.Number("UseServerCert", &record->UseServerCert);
    if (record->UseServerCert)
      ReadCertData(c, "ServerCertLen", "ServerCertData", &record->ServerCertLen, record->ServerCertData);
    c.Number("UsePAC", &record->UsePAC);
    c.Number("ProvisionMode", &record->ProvisionMode);
    c.String("PACFilePath", record->PACFilePath);
    c.String("ServerName", record->ServerName);
    c.Number("NameRule", &record->NameRule);
    c.Number("IntermediateCert", &record->IntermediateCert);
  }
  if (record->AuthMode == 512) {
    c.String("UserCertPath", record->UserCertPath);
    c.String("ASCertPath", record->ASCertPath);
  }
  const int a = record->AuthMode;
  // The modes that work with a shared key. Mode 5 has its own setter, and only 256 also carries a
  // key type.
  if (a == 4 || a == 5 || a == 7 || a == 256) {
    const std::string psk = c.Text("WPAPSK");
    if (!psk.empty()) {
      if (a == 5)
        SetWpaNoneKeyFromText(record, psk.c_str());
      else
        SetRecordPsk(record, psk.c_str());
    }
    if (a == 256) c.Number("WAPIPSK_KEYTYPE", &record->WAPIPSK_KEYTYPE);
  } else if ((a == 1 || record->CipherMode == 0) && !record->LeapEnabled) {
    int keyUse = 0;
    c.Number("WEPKeyUse", &keyUse);
    // `texts` only points into these strings, so they must stay alive and unchanged until
    // SetWepKeysFromText has run.
    std::string keys[kWepKeySlots];
    const char* texts[kWepKeySlots] = {};
    for (int i = 0; i < kWepKeySlots; ++i) {
      char name[32];
      // The stored names count from 1 while the slots count from 0: slot 0 is "WEPKey1".
      std::snprintf(name, sizeof name, "WEPKey%d", i + 1);
      keys[i] = c.Text(name);
      texts[i] = keys[i].c_str();
    }
    SetWepKeysFromText(record, texts, keyUse);
  }
  c.Number("TXPower", &record->TXPower);
  // Power saving, the EAP blob and the diagnostic SSID belong to an infrastructure profile; an ad
  // hoc one, type 0, takes a channel instead.
  if (record->NetworkType != 0) {
    // Larger stored values are reduced to 1.
    if (c.Number("ProfilePSMode", &record->ProfilePSMode) && record->ProfilePSMode >= 1) record->ProfilePSMode = 1;
    if (g_DriverVersion >= 0x0501) c.Number("ACPowerCam", &record->ACPowerCam);
    // A record that is filled a second time may still own a blob, so it is freed before the
    // pointer is cleared.
    FreeEapBlob(record->EapConfigBlob);
    record->EapConfigBlob = nullptr;
    record->EapConfigBlobLen = 0;
    int n = 0;
    if (c.Number("EapConfigBlobLen", &n)) {
      // A length the store could never have written is refused: no blob.
      if (n < 0 || n > kEapConfigBlobMax) n = 0;
      record->EapConfigBlobLen = n;
    }
    if (n > 0) {
      // Two hex digits make one byte, so a length of 3 asks for 6 characters. If only "A1B2" comes
      // back, it is padded to "A1B200" and decodes to A1 B2 00.
      std::string hex = readBlob(static_cast<size_t>(2 * n));
      if (!hex.empty()) {
        // A shorter text fills the rest with zeros rather than reading past it.
        hex.resize(static_cast<size_t>(2 * n), '0');
        record->EapConfigBlob = AllocEapBlob(static_cast<size_t>(n));
        if (record->EapConfigBlob) HexToBytes(hex.c_str(), record->EapConfigBlob, n);
      }
    }
    c.Number("SSOInfoInProf", &record->SSOInfoInProf);
    record->UseDiagnostic = 0;
    c.Number("UseDiagnostic", &record->UseDiagnostic);
    if (record->UseDiagnostic) {
      const std::string d = c.Text("DiagnosticSSID");
      if (!d.empty())
        SetRecordSsid(&record->DiagnosticSSID, reinterpret_cast<const BYTE*>(d.data()), d.size());
    }
  } else {
    int channel = 0;
    if (c.Number("Channel", &channel)) {
      // The record carries a frequency in kHz, not the channel number; channel 6 of the 2.4 GHz
      // band is 2437000. A channel the table lacks leaves the field as it was.
      for (const ChannelFrequency& f : ChannelFrequencyTable)
        if (f.Channel == channel) record->Channel = static_cast<int>(f.FrequencyKhz);
    }
  }
  // Set after all the fields, so a record marked as filled has been through the whole function.
  record->Filled = 1;
}

// Loads the WPS mode, the registrar settings and the credential table into globals. A missing key
// leaves its global unchanged, except for the channel, which falls back to 1, and the credentials
// and BSSID, which are emptied first.
void LoadWscSettings() {
  char text[kValueBuffer] = {};
  // All values share one text buffer, so each result has to be used before the next call
  // overwrites it.
  auto get = [&](int role, const char* section, const char* key) {
    std::memset(text, 0, sizeof text);
    ProfileGetString(g_AdapterInstanceId, role, section, key, text, sizeof text);
    return text[0] != '\0';
  };
  if (get(ROLE_STA, "Config", "WSC")) g_bWscMode = atoi(text);
  if (get(ROLE_WSC, "Common", "ConfigMode")) g_WpsConfigMode = atoi(text);
  if (get(ROLE_WSC, "Common", "Wireless Mode")) g_WpsModeSetting = static_cast<DWORD>(atoi(text));
  if (get(ROLE_WSC, "Common", "PinCode")) g_WpsPinCode = DwordFromText(text);
  g_WpsChannel = 1;
  if (get(ROLE_WSC, "Common", "Channel")) g_WpsChannel = atoi(text);
  // Cleared before loading, so slots beyond the stored count hold nothing from an earlier load.
  std::memset(&WscCredentialTable, 0, sizeof WscCredentialTable);
  std::memset(g_WpsBssid, 0, sizeof g_WpsBssid);
  ULONG count = 0;
  if (get(ROLE_WSC, "Common", "NumberofProfile")) count = DwordFromText(text);
  // The table has room for eight credentials; a larger stored count is cut.
  if (count > kWscCredentialSlots) count = kWscCredentialSlots;
  // The table is a count followed directly by the credentials, so credential i starts at
  // sizeof(ULONG) + i * sizeof cred; slot 0 lies right behind the count.
  std::memcpy(WscCredentialTable.Raw, &count, sizeof count);
  for (ULONG i = 0; i < count; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "Profile%lu", static_cast<unsigned long>(i));
    // A fresh zeroed credential for each section, so a missing key can't inherit the previous
    // network's value.
    _WSC_CREDENTIAL cred = {};
    if (get(ROLE_WSC, section, "SSID")) {
      // The name is cut to the field and gets no terminator; SsidLength alone tells where it ends.
      const size_t n = std::strlen(text) < sizeof cred.Ssid ? std::strlen(text) : sizeof cred.Ssid;
      cred.SsidLength = static_cast<ULONG>(n);
      std::memcpy(cred.Ssid, text, n);
    }
    if (get(ROLE_WSC, section, "AuthType")) cred.AuthType = static_cast<ULONG>(atoi(text));
    if (get(ROLE_WSC, section, "EncryType")) cred.EncryType = static_cast<ULONG>(atoi(text));
    if (get(ROLE_WSC, section, "KeyIndex")) cred.KeyIndex = static_cast<ULONG>(atoi(text));
    if (get(ROLE_WSC, section, "KeyLength")) {
      // Limited to the key buffer here because the copy of the key below relies on this length.
      // KeyLength must therefore be read before Key, and without it the length is 0 and no key
      // byte is copied.
      long length = strtol(text, nullptr, 10);
      if (length < 0) length = 0;
      if (length > static_cast<long>(sizeof cred.Key)) length = static_cast<long>(sizeof cred.Key);
      cred.KeyLength = static_cast<ULONG>(length);
    }
    if (get(ROLE_WSC, section, "Key")) {
      const CString key = DecryptProfileSecret(text);
      // Copies the shorter of the decrypted text and the stated length; if the text is shorter,
      // the rest of the key stays zero.
      const size_t n = static_cast<size_t>(key.GetLength()) < cred.KeyLength ? static_cast<size_t>(key.GetLength())
                                                                              : cred.KeyLength;
      std::memcpy(cred.Key, key.GetString(), n);
    }
    // Six bytes need 12 hex digits; with a shorter text the address stays all zero.
    if (get(ROLE_WSC, section, "MacAddress") && std::strlen(text) >= 12) HexToBytes(text, cred.MacAddress, 6);
    std::memcpy(WscCredentialTable.Raw + sizeof(ULONG) + i * sizeof cred, &cred, sizeof cred);
  }
}

// Builds the record for the active configuration and queues it. `forceConnect` asks for a
// connection even when one exists, and the other two arguments go on to FillAdapterSettings.
void ApplyActiveProfile(int includeAdapterSettings, int forceConnect, int keepWirelessMode) {
  // LoadWscSettings changes the mode only when one is stored, so it has to start from 0.
  g_bWscMode = 0;
  _STATION_PROFILE* record = AllocConnectRecord();
  if (!record) return;
  LoadWscSettings();
  // Must run before FillProfileSettings, which needs the CCX2Control word set here.
  FillAdapterSettings(record, includeAdapterSettings, keepWirelessMode);
  g_bConnectFromProfile = 0;
  if (g_bWscMode) {
    g_bWscCycle = 1;
    // With at least one stored credential a WPS connect is queued and a timer of 10 seconds
    // started; without one, only the record below goes out.
    if (WscCredentialCount(WscCredentialTable) >= 1) {
      QueueProfileConnect();
      if (g_pHideDlg && g_pHideDlg->m_hWnd) g_pHideDlg->SetTimer(TIMER_WPS_CONNECT, 10000, nullptr);
    }
  } else {
    g_bConnectFromProfile = 1;
    FillProfileSettings(record);
  }
  QueueConnectRecord(record, forceConnect);
}

// Takes over the record in every case: it goes to the action queue or is released here, so the
// caller must not use it afterwards.
void QueueConnectRecord(_STATION_PROFILE* record, int forceConnect) {
  int connected = 0;
  if (g_pHideDlg) g_pHideDlg->m_Wlan.IsConnected(&connected);
  // An existing connection is left alone unless forced: connected without force gives 0, connected
  // with force gives 1. In WPS mode 1 the result is 0 even with force.
  record->ConnectNow = g_bWscMode != 1 && (connected != 1 || forceConnect) ? 1 : 0;
  if (!g_pHideDlg) {
    ReleaseConnectRecord(record);
    return;
  }
  // The queue owns the record from here.
  if (g_pHideDlg->AddAction(ACTION_CONNECT, record)) g_pHideDlg->ActionExec();
}

// Makes the profile in a list row the active one and connects with it. It returns 0 only when the
// store refused the change; a row outside the list does nothing and returns 1.
int CPageProfileDlg::ActivateProfile(int row) {
  // Choosing a profile ends WPS mode. This 0 is also what gets stored as "WSC", so that
  // LoadWscSettings doesn't switch the mode on again during the connect.
  g_bWscMode = 0;
  if (row < 0 || row >= static_cast<int>(m_Items.size())) return 1;
  const CString name = m_Items[static_cast<size_t>(row)].Name;
  if (AllowedUser()) {
    SYSTEMTIME t = {};
    GetLocalTime(&t);
    CString when;
    when.Format("%d, %d, %d, %d, %d, %d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    CString wsc;
    wsc.Format("%d", g_bWscMode);
    // The choice, its WPS flag, the profile's keys and its activation time
    // are stored together: when the store refuses any of them, the active
    // configuration, the list and the adapter all stay on the previous
    // profile, and the user learns that this one was not activated.
    bool putBack = true;
    const bool stored = CopyProfile(
        g_AdapterInstanceId, name, {{"CurProfile", m_CurrentProfileName.str()}, {"WSC", wsc.str()}},
        [&] { return ProfileSetString(g_AdapterInstanceId, ROLE_PROF, name, "ActiveTime", when) != FALSE; },
        &putBack);
    if (!stored) {
      // The list shows what the store holds, which is the new profile when
      // the previous configuration could not be put back.
      char current[kValueBuffer] = {};
      ProfileGetString(g_AdapterInstanceId, ROLE_STA, "Config", "CurProfile", current, sizeof current);
      m_CurrentProfileName = current;
      RefreshList();
      // The message depends on whether the previous configuration was restored after the refusal.
      ShowMessageBox(putBack ? g_LangStrings.IDS_PROFILE_NOT_ACTIVATED : g_LangStrings.IDS_PROFILE_NOT_PUT_BACK);
      return 0;
    }
  } else {
    // Nothing is stored for this user; FillProfileSettings finds the profile through this name.
    g_UserCurProfile = name;
  }
  g_ConnectOrigin = 1;
  g_bConnectFromSurvey = 0;
  g_bConnectFromProfile = 1;
  // The adapter settings are left out, since only the profile changes, and the connect is forced
  // so that an existing connection gives way to it.
  ApplyActiveProfile(0, 1, 0);
  RefreshList();
  return 1;
}

// Values for a configuration with no network chosen. FillProfileSettingsFrom treats the empty
// texts as missing keys, so only the entries with a number have an effect there; NetworkType 1
// selects its infrastructure part.
ProfileValues CPageProfileDlg::NeutralConfig() {
  return {
      {"SSID", ""},           {"NetworkType", "1"},   {"AuthMode", "0"},      {"CipherMode", "1"},
      {"WAPIPSK_KEYTYPE", ""}, {"WEPKey1Type", ""},   {"WEPKey2Type", ""},    {"WEPKey3Type", ""},
      {"WEPKey4Type", ""},    {"CurProfile", ""},     {"LeapEnabled", ""},    {"LeapUserName", ""},
      {"LeapPassword", ""},   {"TunnelID", ""},       {"TunnelProtocol", ""}, {"Use8021X", "0"},
      {"ServerCertLen", "0"}, {"ServerCertData", ""}, {"ClientCertLen", "0"}, {"ClientCertData", ""},
  };
}

BOOL CPageProfileDlg::ClearActiveConfig() {
  // One write: a neutral configuration is never left half-made.
  return WriteActiveConfig(g_AdapterInstanceId, NeutralConfig());
}

// Copies the values of one key to another through the main dialog's registry writer, returning 0
// without that dialog. Values that are not secret, or a copy without the transform, pass with
// their type, bytes and size unchanged.
int CopyRegValues(HKEY source, HKEY destination, const CString& path, bool secretsThroughTransform) {
  if (!g_pHideDlg) return 0;
  return CopyRegValues(source, [&](LPCSTR name, DWORD type, const BYTE* data, DWORD size) {
    if (!secretsThroughTransform || !IsRegistrySecretName(name))
      return g_pHideDlg->RegSetValue(destination, name, 0, type, data, size, path, HKEY_LOCAL_MACHINE,
                                     secretsThroughTransform ? TRUE : FALSE);
    // The secret as the user gave it, so that the write's transform is the
    // only one it carries.
    const std::string stored(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const CString plain = DecryptProfileSecret(stored.c_str());
    return g_pHideDlg->RegSetValue(destination, name, 0, type, reinterpret_cast<const BYTE*>(plain.GetString()),
                                   static_cast<DWORD>(plain.GetLength()), path, HKEY_LOCAL_MACHINE, TRUE);
  });
}

}  // namespace corvina
