// One small operation per driver request that the Native WiFi layer needs.
// Each builds the request's buffer and sends it; sets are tried 3 times (the
// retry queue does the later ones) and report whether the first attempt went
// through, queries report whether the driver answered (outputs are written
// only then).
#pragma once

#include "platform/Win32.h"

namespace corvina {

// The NDIS object header that starts the published Native 802.11 records.
struct KX_NDIS_OBJECT_HEADER {
  BYTE Type;  // 0x80
  BYTE Revision;
  WORD Size;  // the whole record's length
};
static_assert(sizeof(KX_NDIS_OBJECT_HEADER) == 4);

class CPrivateOidAccess {
 public:
  // Operations the station utility calls.
  BOOL SetDesiredBssid(const BYTE bssid[6]);
  BOOL SetRtsThreshold(DWORD threshold);
  BOOL SetFragmentationThreshold(DWORD threshold);
  // Settings 0-6 of the profile (0 automatic, 1 100%, 2 75%, 3 50%, 4 25%,
  // 5 10%, 6 6%); any other setting is sent as automatic (-1).
  BOOL SetTxPower(int setting);
  static LONG TxPowerValue(int setting);
  // Copies the number of PHY types and their 256-byte list out on success.
  BOOL GetSupportedPhyTypes(BYTE types[256], DWORD* count);
  BOOL SendDisconnectRequest();
  // Replaces only the DS configuration (a centre frequency in kHz) of the
  // driver's 32-byte channel block; when the driver does not give its block,
  // the channel is set in a fresh one (length 32, beacon period 100).
  BOOL SetChannel(DWORD frequencyKhz);
  BOOL SetWpsConnectFlag(DWORD flag);
  BOOL SetPowerManagement(DWORD level);

  // Operations offered for completeness.
  BOOL GetDesiredBssid(BYTE bssid[6]);
  BOOL GetRtsThreshold(DWORD* threshold);
  BOOL GetFragmentationThreshold(DWORD* threshold);
  BOOL GetTxPower(LONG* value);
  BOOL GetWirelessMode(DWORD* mode);
  BOOL SetWirelessMode(DWORD mode);
  BOOL GetCountryRegion(DWORD* region);
  BOOL SetCountryRegion(DWORD region);
  BOOL GetOpMode(DWORD* mode);
  BOOL SetOpMode(DWORD mode);
  BOOL GetPreambleType(DWORD* value);
  BOOL GetWepIcvErrorCount(DWORD* count);
  BOOL GetSupportedDataRates(BYTE rates[16]);
  BOOL GetOperationalRateSet(BYTE record[132]);
  BOOL SetOperationalRateSet(const BYTE record[132]);
  BOOL GetCurrentAddress(BYTE mac[6]);
  BOOL EnumBssList(PVOID buffer, DWORD length, DWORD* bytesReturned);
  BOOL GetCounters(DWORD counters[13]);
  BOOL RequestScan();
  BOOL GetDesiredBssType(DWORD* type);
  BOOL SetDesiredBssType(DWORD type);
  BOOL SetAuthenticationAlgorithm(DWORD algorithm);
  BOOL GetAuthenticationAlgorithm(DWORD* algorithm);
  BOOL SetUnicastCipherAlgorithm(DWORD algorithm);
  BOOL GetUnicastCipherAlgorithm(DWORD* algorithm);
  BOOL SetMulticastCipherAlgorithm(DWORD algorithm);
  BOOL GetMulticastCipherAlgorithm(DWORD* algorithm);
  BOOL SendConnectRequest();
  // `ssid` is a DOT11_SSID: u32 length and 32 bytes.
  BOOL SetDesiredSsid(const BYTE ssid[36]);
  BOOL GetDesiredSsid(BYTE ssid[36]);
  BOOL SetCurrentFrequency(DWORD value);
  BOOL GetCurrentFrequency(DWORD* value);
  BOOL GetPowerManagement(DWORD* level);
  // Profile PHY codes: set maps 1 to 5, 2 to 4, 4 to 6, others to 0; get maps
  // the driver's 4 to 2, 5 to 1, 6 to 4, others to 0.
  BOOL SetCurrentPhyId(DWORD phy);
  BOOL GetCurrentPhyId(DWORD* phy);
  BOOL SetExcludeUnencrypted(DWORD flag);
  BOOL GetExcludeUnencrypted(BYTE* flag);
  BOOL SetDefaultKey(DWORD keyIndex, DWORD algorithm, const BYTE* key, WORD keyLength);
  BOOL GetDefaultKey(BYTE record[24]);
  BOOL SetDefaultKeyId(DWORD keyId);
  BOOL GetDefaultKeyId(DWORD* keyId);
  // With a MAC: one entry; with null: an empty list.
  BOOL SetPrivacyExemptionList(const BYTE* mac);
  BOOL GetPrivacyExemptionList(BYTE record[20]);
  BOOL SetExcludedMacAddressList(const BYTE* mac);
  BOOL GetExcludedMacAddressList(BYTE record[20]);
  BOOL SendResetRequest();
  BOOL EnableAutoConfig(BOOL enable);
  BOOL SetTransmitSetting(const BYTE record[12]);
  BOOL SetBlockAck(const BYTE record[14]);
  BOOL DeleteBlockAck(const BYTE record[14]);
  BOOL SetHtSettings(const BYTE record[8]);
  BOOL SetRegisterAccess(const BYTE record[12]);
  BOOL StartWps(const BYTE record[56]);
  BOOL SetWpsFlag2B(DWORD flag);
  BOOL SetWpsFlag2C(DWORD flag);
  BOOL SetApsd(DWORD value);
  BOOL SetWmm(DWORD value);
  BOOL SetDls(DWORD value);
  BOOL SetDlsLink(const BYTE record[12]);
  BOOL SetWpsProfileTable(const BYTE table[996]);
};

}  // namespace corvina
