// The connect record: everything needed to join one network, built from a
// profile (or a surveyed network, or WPS credentials) and read by the action
// executor and the Native WiFi connect path.
//
// The record is one zero-filled block of moveable global memory used through
// its locked pointer; its key blocks are global-memory blocks of their own and
// its EAP configuration is a heap block from AllocEapBlob. A record owns every
// block it points to: ReleaseConnectRecord frees each of them exactly once,
// and a copy never shares a block with its source. Code that uses a record
// (the profile XML writer, the EAP writers) leaves its blocks alone.
#pragma once

#include <cstddef>

#include "platform/Win32.h"
#include "station/device/NdisTypes.h"

namespace corvina {

struct _STATION_PROFILE {
  int LockBssid;  // restrict the connection to Bssid
  NDIS_802_11_SSID SSID;
  BYTE Bssid[6];
  int NetworkType;  // 1 infrastructure, 0 ad hoc
  int PreambleType;
  int RtsThresh;
  int FragThresh;
  int AuthMode;    // 0 open, 1 shared, 3 WPA, 4 WPA-PSK, 5 WPA-None, 6 WPA2, 7 WPA2-PSK, 10 CCKM, 11 CCX, 256, 512 WAPI
  int CipherMode;  // 1 none, 0 WEP, 4 TKIP, 6 AES, 8 TKIP+MFP, 10 AES+MFP, 256 SMS4
  int TXPower;
  NDIS_802_11_KEY* WpaNoneKey;
  int WpaNoneKeySize;
  NDIS_802_11_KEY* WEPKey1;
  int WEPKey1Size;
  NDIS_802_11_KEY* WEPKey2;
  int WEPKey2Size;
  NDIS_802_11_KEY* WEPKey3;
  int WEPKey3Size;
  NDIS_802_11_KEY* WEPKey4;
  int WEPKey4Size;
  int ProfilePSMode;
  int ACPowerCam;
  int Channel;  // centre frequency in kHz
  int Filled;
  int UseDiagnostic;
  NDIS_802_11_SSID DiagnosticSSID;
  int AdapterSettingsValid;
  NDIS_802_11_RATES DesiredRates;
  DWORD Configuration[8];  // the driver's configuration block
  DWORD CCX2Control;
  int CountryRegion;
  int Use8021X;
  int AuthenProtocol;  // 0 PEAP, 1 TLS, 2 TTLS, 3 EAP-FAST, 4 MD5, 5 LEAP
  int TunnelProtocol;
  int ProvisioningTunnel;
  int TtlsTunnelProtocol;
  int SessionResumption;
  int UseClientCert;
  int UseSmartCard;
  int UseServerCert;
  int UsePAC;
  int ProvisionMode;
  char PACFilePath[256];
  int IntermediateCert;
  int NameRule;
  char ID[128];
  char Password[128];
  char TunnelID[128];
  char TunnelPassword[128];
  char ServerName[256];
  char WPAPSK[64];  // not terminated when full
  int WPAPSKLength;
  int WAPIPSK_KEYTYPE;
  int PasswordMode;  // 0 token, 1 stored, 2 Windows logon, 3 prompt
  int ServerCertLen;
  BYTE ServerCertData[152];
  int ClientCertLen;
  BYTE ClientCertData[152];
  BYTE LeapEnabled;
  BYTE LeapCckm;
  char LeapUserName[256];
  int LeapUserNameLength;
  char LeapPassword[256];
  int LeapPasswordLength;
  char LeapDomainName[256];
  int LeapDomainNameLength;
  BYTE* EapConfigBlob;
  int EapConfigBlobLen;
  int SSOInfoInProf;
  int ConnectNow;
  int KeepWirelessMode;
  char UserCertPath[256];
  char ASCertPath[256];
};
// The fields ahead of the first pointer keep the driver-era layout.
static_assert(offsetof(_STATION_PROFILE, SSID) == 4);
static_assert(offsetof(_STATION_PROFILE, Bssid) == 40);
static_assert(offsetof(_STATION_PROFILE, NetworkType) == 48);
static_assert(offsetof(_STATION_PROFILE, AuthMode) == 64);
static_assert(offsetof(_STATION_PROFILE, TXPower) == 72);

// Key blocks are the NDIS_802_11_KEY layout: 32 bytes of header, the key,
// then 7 zero bytes.
constexpr int kKeyBlockOverhead = 39;
constexpr int kWepKeySlots = 4;
constexpr int kCertDataMax = 152;

// A new zero-filled record, locked; nullptr when memory is short.
_STATION_PROFILE* AllocConnectRecord();

// Frees every block the record points to, each once, then the record itself.
// Accepts nullptr.
void ReleaseConnectRecord(_STATION_PROFILE* record);

// Releases the record *dest points to (when there is one) and puts a deep
// copy of `source` in its place: new key blocks, a new EAP blob. Returns 1;
// 0 when memory is short, with *dest left nullptr.
BOOL CopyConnectRecord(_STATION_PROFILE** dest, const _STATION_PROFILE* source);

// Key block slot `slot` (0 to 3) of the record and its size field.
NDIS_802_11_KEY*& WepKeyBlock(_STATION_PROFILE& record, int slot);
int& WepKeyBlockSize(_STATION_PROFILE& record, int slot);
NDIS_802_11_KEY* WepKeyBlock(const _STATION_PROFILE& record, int slot);
int WepKeyBlockSize(const _STATION_PROFILE& record, int slot);

// A zero-filled, locked key block for `keyLength` key bytes with BSSID
// FF:FF:FF:FF:FF:FF; its size (keyLength + 39) goes to *size.
NDIS_802_11_KEY* AllocKeyBlock(ULONG keyIndex, const BYTE* key, ULONG keyLength, int* size);
// Unlocks and frees a block from AllocKeyBlock or AllocConnectRecord.
void FreeGlobalBlock(const void* lockedPointer);

// The EAP method's configuration blob attached to a record.
BYTE* AllocEapBlob(size_t size);
void FreeEapBlob(BYTE* blob);

// --- Filling a record from the profile store ---------------------------

// The stored AuthMode as the record keeps it: at most 10, 256 and 512 stay;
// every other value (CCX 11 included) becomes 0.
int RecordAuthModeFromStored(int stored);

// Key length in bytes of a stored WEP key text: 0 for 0 or 1 characters, 5
// for 10 or 11, else 13.
int WepKeyLengthForText(const char* text);

// Builds the four WEP key blocks from the stored texts (nullptr or "" for an
// absent slot). Slot N gets KeyIndex N - 1, with bit 31 on the slot equal to
// `keyUse` (1 to 4; 0 when the profile has no WEPKeyUse). A text shorter
// than its key is read as if padded with zeros. Returns 0 when memory is
// short.
BOOL SetWepKeysFromText(_STATION_PROFILE* record, const char* const texts[kWepKeySlots], int keyUse);

// The WPA-None key block: the stored WPAPSK read as hex when it has exactly
// 64 characters, else the passphrase-to-key result over the record's SSID.
// Returns 0, with no key, for a passphrase the function refuses (64
// characters or more that are no 64-digit key).
BOOL SetWpaNoneKeyFromText(_STATION_PROFILE* record, const char* wpapsk);

// Texts into the record's fixed fields, cut to fit: every text field stays
// terminated, the SSID keeps at most 32 bytes, WPAPSK at most 64 characters
// and the certificate data at most 152 bytes.
void SetRecordText(char* field, size_t fieldSize, const char* text);
template <size_t N>
void SetRecordText(char (&field)[N], const char* text) {
  SetRecordText(field, N, text);
}
void SetRecordSsid(NDIS_802_11_SSID* ssid, const BYTE* bytes, size_t length);
void SetRecordPsk(_STATION_PROFILE* record, const char* text);
void SetRecordCertData(int* length, BYTE (&data)[kCertDataMax], const BYTE* bytes, size_t count);

// Length of a text field that may fill its whole width without a zero.
size_t FieldTextLength(const char* field, size_t fieldSize);

}  // namespace corvina
