/*
 * Turns calls on a stateless class into single driver requests: small file-local helpers lay out
 * the buffer, and the public methods pick the OID and the sizes. Sets run through Set and its
 * retrying sender, while queries run through Query, or through QueryU32 for a single DWORD.
 * List-shaped settings share one layout, a 4-byte header, two counts and the entry at offset 12,
 * so the setters and getters must agree on those offsets. The methods keep nothing between calls,
 * so any order between requests, such as settings before a connect, is up to the caller.
 */
#include "station/device/PrivateOids.h"

#include <cstring>

#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"

namespace corvina {

namespace {

constexpr LONG kSetAttempts = 3;

// The returned byte count is dropped, so callers learn only whether the set went through. A null
// buffer with length 0 is how requests without data, such as connect and disconnect, are sent.
BOOL Set(DWORD oid, const void* buffer, DWORD length) {
  DWORD returned = 0;
  return SetOidWithRetry(oid, buffer, length, &returned, kSetAttempts);
}

BOOL SetU32(DWORD oid, DWORD value) { return Set(oid, &value, sizeof value); }

// Reduces the driver's answer to 1 or 0 and drops the byte count. Callers that unpack a record
// zero it beforehand, so that bytes the driver does not fill read as zero rather than as stack
// contents.
BOOL Query(DWORD oid, void* buffer, DWORD length) {
  DWORD returned = 0;
  return QueryOid(oid, buffer, length, &returned) ? 1 : 0;
}

// Reads into a local first, so *out keeps its old value when the query fails.
BOOL QueryU32(DWORD oid, DWORD* out) {
  DWORD value = 0;
  if (!Query(oid, &value, sizeof value)) return 0;
  *out = value;
  return 1;
}

// Copies byte by byte because the offsets lie in plain BYTE arrays, where a cast to DWORD* would
// assume alignment and break aliasing rules. The value keeps the machine's own byte order, which
// GetU32 relies on as well.
void PutU32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }
DWORD GetU32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// Fills the first 4 bytes of a record with type 0x80, revision 1 and the given size. Fields that
// follow a header therefore start at offset 4.
void PutHeader(BYTE* p, WORD size) {
  KX_NDIS_OBJECT_HEADER h{0x80, 1, size};
  std::memcpy(p, &h, sizeof h);
}

// A one-entry list record: header, number of entries, total, then the entry.
BOOL SetListOfOne(DWORD oid, DWORD recordLength, const void* entry, DWORD entryLength) {
  // The array is sized for the largest user, the SSID list: 12 bytes ahead of the entry plus a
  // 36-byte entry make 48. Callers must keep recordLength within 48 and entryLength within 36;
  // neither is checked here, so a larger entry needs a larger array.
  BYTE record[48] = {};
  PutHeader(record, static_cast<WORD>(recordLength));
  PutU32(record + 4, 1);
  PutU32(record + 8, 1);
  std::memcpy(record + 12, entry, entryLength);
  return Set(oid, record, recordLength);
}

// The record is 16 bytes: 12 ahead of the entry and the 4-byte algorithm.
BOOL SetAlgorithm(DWORD oid, DWORD algorithm) { return SetListOfOne(oid, 16, &algorithm, 4); }

// Reads back the layout that SetAlgorithm sends, taking the first entry at offset 12. The entry
// count at offset 4 is not consulted, and *algorithm is left alone on failure.
BOOL GetAlgorithm(DWORD oid, DWORD* algorithm) {
  BYTE record[16] = {};
  if (!Query(oid, record, sizeof record)) return 0;
  *algorithm = GetU32(record + 12);
  return 1;
}

// The length stays 20 with or without an address: 12 bytes, 6 for the MAC and 2 of zero padding.
// With null, both counts stay 0 from the initialiser, which is what makes the list empty.
BOOL SetMacList(DWORD oid, const BYTE* mac) {
  BYTE record[20] = {};
  PutHeader(record, 20);
  if (mac) {
    PutU32(record + 4, 1);
    PutU32(record + 8, 1);
    std::memcpy(record + 12, mac, 6);
  }
  return Set(oid, record, sizeof record);
}

}  // namespace

BOOL CPrivateOidAccess::SetDesiredBssid(const BYTE bssid[6]) {
  // The 6-byte address is padded to 8 with zeros, so the record comes to 12 + 8 = 20 bytes, the
  // size GetDesiredBssid reads.
  BYTE entry[8] = {};
  std::memcpy(entry, bssid, 6);
  return SetListOfOne(OID_DOT11_DESIRED_BSSID_LIST, 20, entry, 8);
}

BOOL CPrivateOidAccess::SetRtsThreshold(DWORD threshold) { return SetU32(OID_DOT11_RTS_THRESHOLD, threshold); }

BOOL CPrivateOidAccess::SetFragmentationThreshold(DWORD threshold) {
  return SetU32(OID_DOT11_FRAGMENTATION_THRESHOLD, threshold);
}

// Maps a profile setting to the number the driver is sent. Setting 3 gives 50, while 0, 7 or a
// negative setting falls to the default and gives -1.
LONG CPrivateOidAccess::TxPowerValue(int setting) {
  switch (setting) {
    case 1: return 100;
    case 2: return 75;
    case 3: return 50;
    case 4: return 25;
    case 5: return 10;
    case 6: return 6;
    default: return -1;  // automatic
  }
}

BOOL CPrivateOidAccess::SetTxPower(int setting) {
  LONG value = TxPowerValue(setting);
  return Set(OID_KX_TX_POWER, &value, sizeof value);
}

BOOL CPrivateOidAccess::GetSupportedPhyTypes(BYTE types[256], DWORD* count) {
  // This record has no object header: the entry count is at offset 0 and the list starts at offset
  // 8, so 8 + 256 = 264 bytes. The full 256 bytes are copied out whatever the count, and *count is
  // in entries, not bytes.
  BYTE record[264] = {};
  if (!Query(OID_DOT11_SUPPORTED_PHY_TYPES, record, sizeof record)) return 0;
  *count = GetU32(record);
  std::memcpy(types, record + 8, 256);
  return 1;
}

BOOL CPrivateOidAccess::SendDisconnectRequest() { return Set(OID_DOT11_DISCONNECT_REQUEST, nullptr, 0); }

BOOL CPrivateOidAccess::SetChannel(DWORD frequencyKhz) {
  // The set carries the whole configuration back, so the driver's current
  // block is kept. When the driver does not give it, the channel is still
  // set (an ad hoc network must start on the profile's channel), in a
  // well-formed block of its own: the record's length, the usual beacon
  // period of 100 TU, no ATIM window and an empty frequency-hopping block.
  BYTE block[32] = {};
  if (!Query(OID_KX_CHANNEL_CONFIG, block, sizeof block)) {
    // A failed query may have left part of an answer behind, so the block is cleared before the
    // defaults go in.
    std::memset(block, 0, sizeof block);
    PutU32(block, sizeof block);
    PutU32(block + 4, 100);
    // The frequency-hopping part is the block's last 16 bytes, offsets 16 to 31, and begins with
    // its own length.
    PutU32(block + 16, 16);
  }
  // Runs for both the driver's block and the fresh one, so it must stay after the fallback, whose
  // memset would wipe it. Channel 1 in the 2.4 GHz band, for example, is 2412000.
  PutU32(block + 12, frequencyKhz);
  return Set(OID_KX_CHANNEL_CONFIG, block, sizeof block);
}

BOOL CPrivateOidAccess::SetWpsConnectFlag(DWORD flag) { return SetU32(OID_KX_WPS_CONNECT_FLAG, flag); }

BOOL CPrivateOidAccess::SetPowerManagement(DWORD level) { return SetU32(OID_DOT11_POWER_MGMT_REQUEST, level); }

BOOL CPrivateOidAccess::GetDesiredBssid(BYTE bssid[6]) {
  BYTE record[20] = {};
  if (!Query(OID_DOT11_DESIRED_BSSID_LIST, record, sizeof record)) return 0;
  std::memcpy(bssid, record + 12, 6);
  return 1;
}

BOOL CPrivateOidAccess::GetRtsThreshold(DWORD* threshold) { return QueryU32(OID_DOT11_RTS_THRESHOLD, threshold); }

BOOL CPrivateOidAccess::GetFragmentationThreshold(DWORD* threshold) {
  return QueryU32(OID_DOT11_FRAGMENTATION_THRESHOLD, threshold);
}

// Gives the driver's number, not the profile setting: 75 stays 75 and is not turned back into
// setting 2. The cast makes 0xFFFFFFFF come out as -1, the automatic value.
BOOL CPrivateOidAccess::GetTxPower(LONG* value) {
  DWORD v = 0;
  if (!QueryU32(OID_KX_TX_POWER, &v)) return 0;
  *value = static_cast<LONG>(v);
  return 1;
}

BOOL CPrivateOidAccess::GetWirelessMode(DWORD* mode) { return QueryU32(OID_KX_WIRELESS_MODE, mode); }
BOOL CPrivateOidAccess::SetWirelessMode(DWORD mode) { return SetU32(OID_KX_WIRELESS_MODE, mode); }
BOOL CPrivateOidAccess::GetCountryRegion(DWORD* region) { return QueryU32(OID_KX_COUNTRY_REGION, region); }
BOOL CPrivateOidAccess::SetCountryRegion(DWORD region) { return SetU32(OID_KX_COUNTRY_REGION, region); }
BOOL CPrivateOidAccess::GetOpMode(DWORD* mode) { return QueryU32(OID_KX_OP_MODE, mode); }
BOOL CPrivateOidAccess::SetOpMode(DWORD mode) { return SetU32(OID_KX_OP_MODE, mode); }
BOOL CPrivateOidAccess::GetPreambleType(DWORD* value) { return QueryU32(OID_KX_PREAMBLE_TYPE, value); }

BOOL CPrivateOidAccess::GetWepIcvErrorCount(DWORD* count) {
  return QueryU32(OID_DOT11_WEP_ICV_ERROR_COUNT, count);
}

BOOL CPrivateOidAccess::GetSupportedDataRates(BYTE rates[16]) {
  return Query(OID_DOT11_SUPPORTED_DATA_RATES_VALUE, rates, 16);
}

BOOL CPrivateOidAccess::GetOperationalRateSet(BYTE record[132]) {
  return Query(OID_DOT11_OPERATIONAL_RATE_SET, record, 132);
}

BOOL CPrivateOidAccess::SetOperationalRateSet(const BYTE record[132]) {
  return Set(OID_DOT11_OPERATIONAL_RATE_SET, record, 132);
}

BOOL CPrivateOidAccess::GetCurrentAddress(BYTE mac[6]) { return Query(OID_DOT11_CURRENT_ADDRESS, mac, 6); }

// Unlike the other queries, this one hands the byte count to the caller, because the list's length
// varies and the caller needs it to know where the data ends.
BOOL CPrivateOidAccess::EnumBssList(PVOID buffer, DWORD length, DWORD* bytesReturned) {
  return QueryOid(OID_DOT11_ENUM_BSS_LIST, buffer, length, bytesReturned) ? 1 : 0;
}

BOOL CPrivateOidAccess::GetCounters(DWORD counters[13]) { return Query(OID_DOT11_COUNTERS_ENTRY, counters, 52); }

BOOL CPrivateOidAccess::RequestScan() {
  // DOT11_SCAN_REQUEST_V2: any BSS type, the broadcast BSSID, automatic scan
  // type, not restricted, one (wildcard) SSID entry.
  BYTE request[60] = {};
  PutU32(request + 0, 3);
  std::memset(request + 4, 0xFF, 6);
  PutU32(request + 12, 3);
  request[16] = 0;
  // The entry's own length is left at zero, and a zero-length SSID is the wildcard.
  PutU32(request + 24, 1);
  return Set(OID_DOT11_SCAN_REQUEST, request, sizeof request);
}

BOOL CPrivateOidAccess::GetDesiredBssType(DWORD* type) { return QueryU32(OID_DOT11_DESIRED_BSS_TYPE, type); }
BOOL CPrivateOidAccess::SetDesiredBssType(DWORD type) { return SetU32(OID_DOT11_DESIRED_BSS_TYPE, type); }

BOOL CPrivateOidAccess::SetAuthenticationAlgorithm(DWORD algorithm) {
  return SetAlgorithm(OID_DOT11_ENABLED_AUTHENTICATION_ALGORITHM, algorithm);
}
BOOL CPrivateOidAccess::GetAuthenticationAlgorithm(DWORD* algorithm) {
  return GetAlgorithm(OID_DOT11_ENABLED_AUTHENTICATION_ALGORITHM, algorithm);
}
BOOL CPrivateOidAccess::SetUnicastCipherAlgorithm(DWORD algorithm) {
  return SetAlgorithm(OID_DOT11_ENABLED_UNICAST_CIPHER_ALGORITHM, algorithm);
}
BOOL CPrivateOidAccess::GetUnicastCipherAlgorithm(DWORD* algorithm) {
  return GetAlgorithm(OID_DOT11_ENABLED_UNICAST_CIPHER_ALGORITHM, algorithm);
}
BOOL CPrivateOidAccess::SetMulticastCipherAlgorithm(DWORD algorithm) {
  return SetAlgorithm(OID_DOT11_ENABLED_MULTICAST_CIPHER_ALGORITHM, algorithm);
}
BOOL CPrivateOidAccess::GetMulticastCipherAlgorithm(DWORD* algorithm) {
  return GetAlgorithm(OID_DOT11_ENABLED_MULTICAST_CIPHER_ALGORITHM, algorithm);
}

// Carries no data: the driver connects by the desired SSID, BSS type and algorithms it already
// holds, so those must be set first.
BOOL CPrivateOidAccess::SendConnectRequest() { return Set(OID_DOT11_CONNECT_REQUEST, nullptr, 0); }

// The caller's 36 bytes become the entry unchanged, so the length in the first 4 must already be
// right. GetDesiredSsid returns the same 36 bytes.
BOOL CPrivateOidAccess::SetDesiredSsid(const BYTE ssid[36]) {
  return SetListOfOne(OID_DOT11_DESIRED_SSID_LIST, 48, ssid, 36);
}

BOOL CPrivateOidAccess::GetDesiredSsid(BYTE ssid[36]) {
  BYTE record[48] = {};
  if (!Query(OID_DOT11_DESIRED_SSID_LIST, record, sizeof record)) return 0;
  std::memcpy(ssid, record + 12, 36);
  return 1;
}

BOOL CPrivateOidAccess::SetCurrentFrequency(DWORD value) { return SetU32(OID_DOT11_CURRENT_FREQUENCY, value); }
BOOL CPrivateOidAccess::GetCurrentFrequency(DWORD* value) { return QueryU32(OID_DOT11_CURRENT_FREQUENCY, value); }
BOOL CPrivateOidAccess::GetPowerManagement(DWORD* level) { return QueryU32(OID_DOT11_POWER_MGMT_REQUEST, level); }

// GetCurrentPhyId holds the inverse table, so the two must change together. Code 2 is sent as 4
// and reads back as 2, but an unlisted code such as 3 is sent as 0 and reads back as 0.
BOOL CPrivateOidAccess::SetCurrentPhyId(DWORD phy) {
  DWORD id = phy == 1 ? 5 : phy == 2 ? 4 : phy == 4 ? 6 : 0;
  return SetU32(OID_DOT11_CURRENT_PHY_ID, id);
}

BOOL CPrivateOidAccess::GetCurrentPhyId(DWORD* phy) {
  DWORD id = 0;
  if (!QueryU32(OID_DOT11_CURRENT_PHY_ID, &id)) return 0;
  *phy = id == 4 ? 2 : id == 5 ? 1 : id == 6 ? 4 : 0;
  return 1;
}

BOOL CPrivateOidAccess::SetExcludeUnencrypted(DWORD flag) { return SetU32(OID_DOT11_EXCLUDE_UNENCRYPTED, flag); }
BOOL CPrivateOidAccess::GetExcludeUnencrypted(BYTE* flag) { return Query(OID_DOT11_EXCLUDE_UNENCRYPTED, flag, 1); }

BOOL CPrivateOidAccess::SetDefaultKey(DWORD keyIndex, DWORD algorithm, const BYTE* key, WORD keyLength) {
  // DOT11_CIPHER_DEFAULT_KEY_VALUE: header, key index, algorithm, MAC (zero),
  // delete and static flags, key length and the key; 276 bytes leave room for
  // 254 key bytes.
  BYTE record[276] = {};
  const WORD maxKey = sizeof record - 22;
  // Cutting comes before the length is stored, so the length field and the copy agree. The key
  // starts at offset 22, so a keyLength of 300 becomes 254 and ends exactly at byte 276.
  if (keyLength > maxKey) keyLength = maxKey;
  PutHeader(record, 24);
  PutU32(record + 4, keyIndex);
  PutU32(record + 8, algorithm);
  std::memcpy(record + 20, &keyLength, 2);
  if (key && keyLength) std::memcpy(record + 22, key, keyLength);
  return Set(OID_DOT11_CIPHER_DEFAULT_KEY, record, sizeof record);
}

BOOL CPrivateOidAccess::GetDefaultKey(BYTE record[24]) { return Query(OID_DOT11_CIPHER_DEFAULT_KEY, record, 24); }
BOOL CPrivateOidAccess::SetDefaultKeyId(DWORD keyId) { return SetU32(OID_DOT11_CIPHER_DEFAULT_KEY_ID, keyId); }
BOOL CPrivateOidAccess::GetDefaultKeyId(DWORD* keyId) { return QueryU32(OID_DOT11_CIPHER_DEFAULT_KEY_ID, keyId); }

BOOL CPrivateOidAccess::SetPrivacyExemptionList(const BYTE* mac) {
  return SetMacList(OID_DOT11_PRIVACY_EXEMPTION_LIST, mac);
}
// Returns the raw record, header and counts included; a listed address starts at offset 12, where
// SetMacList puts it.
BOOL CPrivateOidAccess::GetPrivacyExemptionList(BYTE record[20]) {
  return Query(OID_DOT11_PRIVACY_EXEMPTION_LIST, record, 20);
}
BOOL CPrivateOidAccess::SetExcludedMacAddressList(const BYTE* mac) {
  return SetMacList(OID_DOT11_EXCLUDED_MAC_ADDRESS_LIST, mac);
}
BOOL CPrivateOidAccess::GetExcludedMacAddressList(BYTE record[20]) {
  return Query(OID_DOT11_EXCLUDED_MAC_ADDRESS_LIST, record, 20);
}

BOOL CPrivateOidAccess::SendResetRequest() {
  // DOT11_RESET_REQUEST: reset type 3 (full), the adapter's MAC, default MIB 0.
  BYTE request[12] = {};
  // The type takes offsets 0 to 3, the address 4 to 9 and the MIB flag 10; the last byte is
  // padding.
  PutU32(request, 3);
  GetCurrentAddress(request + 4);
  request[10] = 0;
  return Set(OID_DOT11_RESET_REQUEST, request, sizeof request);
}

BOOL CPrivateOidAccess::EnableAutoConfig(BOOL enable) {
  DWORD value = 0;
  Query(OID_DOT11_AUTO_CONFIG_ENABLED, &value, sizeof value);
  // The value sent depends on `enable` alone, not on what the driver reported: any nonzero
  // argument gives 3.
  value = enable ? 3 : 0;
  return SetU32(OID_DOT11_AUTO_CONFIG_ENABLED, value);
}

// In this and the other setters that take a record, the caller builds the whole layout and the
// bytes go out unchanged. The array bound in the parameter is not enforced by C++, so the caller
// must supply at least as many bytes as the length passed to Set.
BOOL CPrivateOidAccess::SetTransmitSetting(const BYTE record[12]) { return Set(OID_KX_TRANSMIT_SETTING, record, 12); }
BOOL CPrivateOidAccess::SetBlockAck(const BYTE record[14]) { return Set(OID_KX_BLOCK_ACK, record, 14); }
BOOL CPrivateOidAccess::DeleteBlockAck(const BYTE record[14]) { return Set(OID_KX_BLOCK_ACK_DELETE, record, 14); }
BOOL CPrivateOidAccess::SetHtSettings(const BYTE record[8]) { return Set(OID_KX_HT_SETTINGS, record, 8); }
BOOL CPrivateOidAccess::SetRegisterAccess(const BYTE record[12]) { return Set(OID_KX_REGISTER_ACCESS, record, 12); }
BOOL CPrivateOidAccess::StartWps(const BYTE record[56]) { return Set(OID_KX_WPS_START, record, 56); }
BOOL CPrivateOidAccess::SetWpsFlag2B(DWORD flag) { return SetU32(OID_KX_WPS_FLAG_2B, flag); }
BOOL CPrivateOidAccess::SetWpsFlag2C(DWORD flag) { return SetU32(OID_KX_WPS_FLAG_2C, flag); }
BOOL CPrivateOidAccess::SetApsd(DWORD value) { return SetU32(OID_KX_APSD, value); }
BOOL CPrivateOidAccess::SetWmm(DWORD value) { return SetU32(OID_KX_WMM, value); }
BOOL CPrivateOidAccess::SetDls(DWORD value) { return SetU32(OID_KX_DLS, value); }
BOOL CPrivateOidAccess::SetDlsLink(const BYTE record[12]) { return Set(OID_KX_DLS_LINK, record, 12); }
BOOL CPrivateOidAccess::SetWpsProfileTable(const BYTE table[996]) {
  return Set(OID_KX_WPS_SET_PROFILE_TABLE, table, 996);
}

}  // namespace corvina
