// Records that cross the library's protocol exports or go to the protocol
// driver, with fixed layouts, and the library's notification, error and
// result codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wapi/CertificateRecords.h"
#include "wapi/WaiCodec.h"

namespace pellam {

// Fixes byte layouts with plain structs whose sizes, and in many cases field offsets, are asserted
// at compile time, and sets out the numbers that travel beside them. Filler between fields is
// mostly spelled out as reserved bytes, so a field can't be moved or widened without an assertion
// or a neighbour's offset changing. Configuration records go in, scan and status records come out,
// and progress is told through one callback whose first argument says which code list applies.
// Notifications, errors and export results use separate number ranges, while the two state lists
// at the end overlap.
struct _WAPIPROTOCOL_QUERY_ADAPTERINFO {
  uint32_t index;
  uint32_t mtu;
  uint8_t address[6];
  char name[256];
  char description[256];
  // The fields before this end at byte 526; two more bytes reach 528, a multiple of four, so
  // adapter records in an array keep their integers aligned.
  uint8_t padding[2];
};
static_assert(sizeof(_WAPIPROTOCOL_QUERY_ADAPTERINFO) == 528);
static_assert(offsetof(_WAPIPROTOCOL_QUERY_ADAPTERINFO, name) == 14);
static_assert(offsetof(_WAPIPROTOCOL_QUERY_ADAPTERINFO, description) == 270);

// The part up to `infrastructure` is 452 bytes and is what ConfigureInfrastructureNetwork reads as
// its head; the key material follows from byte 460. The record has one size for all security
// modes.
struct _WAPIPROTOCOL_ACCESSAP_CONFIG {
  uint32_t securityMode;  // 0 open, 1 pre-shared key, 2 certificate
  uint32_t ssidLength;
  uint8_t ssid[32];
  uint8_t bssid[6];
  uint8_t reserved[2];
  _WAPIPROTOCOL_WIE wie;
  uint32_t infrastructure;
  uint32_t channel;
  // Both arms start at byte 460 and share storage, so filling one destroys the other; securityMode
  // tells which applies, and open mode needs neither. The text arm ends at byte 592, but the
  // certificate arm sets the size of the whole record.
  union {
    struct {
      uint32_t keyKind;  // 0 text, 1 hexadecimal
      // No length field goes with the key, and the array is the same size as the one in the ad hoc
      // record.
      char key[128];
    } psk;
    struct {
      _WAPIPROTOCOL_CERTIFICATE user;
      _WAPIPROTOCOL_CERT_STRING userKey;
      // With userKey these bytes fill 260, from 8656 to 8916, which puts the second certificate on
      // a four-byte boundary.
      uint8_t reserved[3];
      _WAPIPROTOCOL_CERTIFICATE as;
    } cert;
  };
};
// The sum is 460 for the head, 8196 for the first certificate, 260 for the key string with its
// filler and 8196 for the second certificate.
static_assert(sizeof(_WAPIPROTOCOL_ACCESSAP_CONFIG) == 17112);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, wie) == 48);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, infrastructure) == 452);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, psk.key) == 464);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, cert.userKey) == 8656);
static_assert(offsetof(_WAPIPROTOCOL_ACCESSAP_CONFIG, cert.as) == 8916);

// The first 44 bytes have the same layout as AdhocSetup, but from there this record holds the key
// while AdhocSetup holds the WIE, so one can't be passed as the other.
struct _WAPIPROTOCOL_ADHOC_CONFIG {
  uint32_t securityMode;
  uint32_t ssidLength;
  uint8_t ssid[32];
  uint32_t channel;
  uint32_t keyKind;
  char key[128];
};
static_assert(sizeof(_WAPIPROTOCOL_ADHOC_CONFIG) == 176);

// Both key arrays are 256 bytes whatever the real key size, so the two length fields alone say how
// many bytes count, and neither may exceed 256.
struct _WAPIPROTOCOL_KEY_INFO {
  uint32_t KeyKind;  // 0 unicast, 1 multicast
  uint32_t InstallStep;
  uint8_t KeyId;
  uint8_t first[6];
  uint8_t second[6];
  // KeyId and the two addresses take 13 bytes; these three bring EncryptionKeyLength to offset 24.
  uint8_t reserved[3];
  uint32_t EncryptionKeyLength;
  uint8_t EncryptionKey[256];
  uint32_t IntegrityKeyLength;
  uint8_t IntegrityKey[256];
  uint8_t DataSerialNumber[16];
};
static_assert(sizeof(_WAPIPROTOCOL_KEY_INFO) == 560);
static_assert(offsetof(_WAPIPROTOCOL_KEY_INFO, EncryptionKeyLength) == 24);
static_assert(offsetof(_WAPIPROTOCOL_KEY_INFO, IntegrityKey) == 288);
static_assert(offsetof(_WAPIPROTOCOL_KEY_INFO, DataSerialNumber) == 544);

// The adapter's WLAN configuration for adapter type 1, sent whole; every
// byte without a field here is zero.
struct _WAPIPROTOCOL_WLAN_CONFIG {
  // The reserved arrays hold the later fields at their offsets, and the number in each word
  // field's name is its decimal byte offset. A field carved out of a reserved array must shorten
  // that array by the same amount.
  uint32_t configKind;  // 7
  uint8_t reserved1[37];
  uint8_t ssid[32];
  // The SSID starts at the odd offset 41 and ends at 73, so three bytes are needed before the
  // length at 76.
  uint8_t reserved2[3];
  uint32_t ssidLength;
  uint32_t networkKind;  // 2 ad hoc, 1 infrastructure
  uint8_t reserved3[4];
  uint8_t securityMode;
  uint8_t reserved4[247];
  uint32_t word336;  // 1
  uint32_t word340;  // 32
  uint8_t reserved5[4];
  // The frequency sits in the upper 16 bits and 3 in the lower: 2412 MHz gives 2412 * 65536 + 3 =
  // 158072835, or 0x096C0003.
  uint32_t frequencyWord;  // ad hoc: MHz * 65536 + 3; infrastructure: 3
  uint32_t bandWord;       // 12, or 13 for the 5 GHz band
  uint32_t word356;        // 1
  uint8_t reserved6[84];
  uint32_t word444;  // 1
  uint8_t reserved7[4];
  uint8_t bssid[6];
  uint8_t reserved8[38];
  uint32_t word496;  // 40
  uint8_t reserved9[12];
};
static_assert(sizeof(_WAPIPROTOCOL_WLAN_CONFIG) == 512);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, ssid) == 41);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, ssidLength) == 76);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, securityMode) == 88);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, word336) == 336);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, frequencyWord) == 348);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, word444) == 444);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, bssid) == 452);
static_assert(offsetof(_WAPIPROTOCOL_WLAN_CONFIG, word496) == 496);

// One answer to the association-status query.
struct _WAPIPROTOCOL_ASSOCIATE_STATUS {
  uint8_t unread[8];
  uint32_t kind;    // 0 an ad hoc destination address, 1 an association address
  // Look at this before kind and value, since 0 means that no record stands behind them.
  uint32_t status;  // 1 a record follows, 0 no more records
  uint8_t value[256];
};
static_assert(sizeof(_WAPIPROTOCOL_ASSOCIATE_STATUS) == 272);
static_assert(offsetof(_WAPIPROTOCOL_ASSOCIATE_STATUS, value) == 16);

// One scan entry handed to the caller: the first eleven fields are the
// miniport's scan entry, copied unchanged.
struct _WAPIPROTOCOL_BSSID_INFO {
  // Not the distance to the next entry: a full f2 of 32 bytes gives 534 + 32 = 566, while entries
  // in the list lie 568 bytes apart. Step by array index instead.
  uint32_t length;  // 534 plus f2Length
  uint8_t bssid[6];
  uint8_t reserved[2];
  uint32_t ssidLength;
  uint8_t ssid[32];
  uint32_t privacy;
  int32_t rssi;
  uint32_t networkTypeInUse;
  uint8_t configuration[32];
  // Numbered differently from networkKind in the WLAN configuration, where ad hoc is 2, so the
  // value needs translating between the two.
  uint32_t infrastructureMode;  // 0 IBSS, 1 infrastructure
  uint8_t supportedRates[16];
  // Uses the numbering of GetWAPINetworkType, not that of securityMode: a pre-shared key is 3 here
  // but 1 there, and 1 here means both methods. Only certificate, 2, agrees.
  uint32_t wapiNetworkType;
  _WAPIPROTOCOL_WIE wie;
  // From here on the fields match the outputs of the vendor element readers: a flag for F1, a
  // length with up to 32 bytes for F2, and two words for F0.
  uint32_t hasF1;
  uint32_t f2Length;
  uint8_t f2[32];
  uint32_t f0First;
  uint32_t f0Second;
};
static_assert(sizeof(_WAPIPROTOCOL_BSSID_INFO) == 568);
static_assert(offsetof(_WAPIPROTOCOL_BSSID_INFO, wapiNetworkType) == 112);
static_assert(offsetof(_WAPIPROTOCOL_BSSID_INFO, wie) == 116);
static_assert(offsetof(_WAPIPROTOCOL_BSSID_INFO, hasF1) == 520);
static_assert(offsetof(_WAPIPROTOCOL_BSSID_INFO, f0First) == 560);

constexpr uint32_t kMaxBssidEntries = 128;
// The record always has room for all 128 entries, 4 + 128 * 568 = 72708 bytes, whatever count
// says. A count above kMaxBssidEntries would lead a reader past the array, so whoever fills the
// list must stop there.
struct _WAPIPROTOCOL_BSSID_LIST {
  uint32_t count;
  _WAPIPROTOCOL_BSSID_INFO entries[kMaxBssidEntries];
};
static_assert(sizeof(_WAPIPROTOCOL_BSSID_LIST) == 72708);

// Carries the same pair of six-byte addresses as the key record; DriverAPIPortSet takes its three
// values in this order.
struct _WAPIPROTOCOL_PORT_SET {
  uint32_t portState;
  uint8_t first[6];
  uint8_t second[6];
};
static_assert(sizeof(_WAPIPROTOCOL_PORT_SET) == 16);

// There is no context argument, so a receiver that needs its own state must reach it another way.
// The type names no calling convention, so both sides must be built with the same default.
typedef void (*IndicateProc)(uint32_t kind, uint32_t code, const char* text, uint32_t length);

// Selects the list in which `code` is looked up: the notify constants for 0, the error constants
// for 1.
constexpr uint32_t INDICATE_NOTIFY = 0;
constexpr uint32_t INDICATE_ERROR = 1;

// Notifications.
constexpr uint32_t notifyWaitingAuthActive = 1;
constexpr uint32_t notifyGetAuthActive = 2;
constexpr uint32_t notifySendAccessAuthRequ = 3;
constexpr uint32_t notifyReSendAccessAuthRequ = 4;
constexpr uint32_t notifyWaitingAccessAuthResp = 5;
constexpr uint32_t notifyReceiveAccessAuthResp = 6;
constexpr uint32_t notifyWaitingSessNegRequ = 7;
constexpr uint32_t notifyReceiveSessNegRequ = 8;
constexpr uint32_t notifySendSessNegResp = 9;
constexpr uint32_t notifyReSendSessNegResp = 10;
constexpr uint32_t notifyWaitingSessNegAck = 11;
constexpr uint32_t notifyReceiveSessNegAck = 12;
constexpr uint32_t notifyWaitingGroupKeyNotify = 13;
constexpr uint32_t notifyReceiveGroupKeyNotify = 14;
constexpr uint32_t notifySendGroupKeyResp = 15;
// Codes 16 to 26 mirror the earlier exchange from the other end: this side sends the session
// request and awaits the response, as the ad hoc initiator's states do.
constexpr uint32_t notifySendSessNegRequ = 16;
constexpr uint32_t notifyWaitingSessNegResp = 17;
constexpr uint32_t notifyReSendSessNegRequ = 18;
constexpr uint32_t notifyReceiveSessNegResp = 19;
constexpr uint32_t notifySendSessNegAck = 20;
constexpr uint32_t notifySendGroupKeyRequ = 21;
constexpr uint32_t notifyReSendSessNegAck = 22;
constexpr uint32_t notifyWaitingGroupKeyResp = 23;
constexpr uint32_t notifyReSendGroupKeyNotify = 24;
constexpr uint32_t notifyReceiveGroupKeyResp = 25;
constexpr uint32_t notifyWaitingGroupNotifyResp = 26;
// The values jump from 26 to 38 and skip 39, so a table indexed by code must allow for gaps.
constexpr uint32_t notifyEncryptFinished = 38;
constexpr uint32_t notifyNewPeerMac = 40;
constexpr uint32_t notifyRoamingSuccess = 41;
constexpr uint32_t notifyAssociateStatus = 42;
constexpr uint32_t notifyAssociateRespStatus = 43;

// Errors reported through the callback.
constexpr uint32_t errorTimeOutWaitAccessAuthResp = 101;
constexpr uint32_t errorTimeOutWaitSessNegAck = 102;
constexpr uint32_t errorSTAaeIdentityMisMatch = 103;
constexpr uint32_t errorSTAasueIdentityMisMatch = 104;
constexpr uint32_t errorFLAGRefreshBKMisMatch = 105;
constexpr uint32_t errorFLAGPreAuthMisMatch = 106;
constexpr uint32_t errorASUEChallengeMisMatch = 107;
constexpr uint32_t errorASUEKeyDataMisMatch = 108;
constexpr uint32_t errorVerifyAESignFailure = 109;
constexpr uint32_t errorVerifyAccessResultFailure = 110;
constexpr uint32_t errorVerifyASUEASUSignFailure = 111;
constexpr uint32_t errorVerifyAECertificateAuthResult = 112;
constexpr uint32_t errorBKSAInvalidate = 113;
constexpr uint32_t errorBKIDMisMatch = 114;
constexpr uint32_t errorUSKSAInvalidate = 115;
constexpr uint32_t errorAEChallengeMisMatch = 116;
constexpr uint32_t errorVerifyHMACFailure = 118;
constexpr uint32_t errorWIEaeMisMatch = 119;
constexpr uint32_t errorNoUseCertificate = 121;
constexpr uint32_t errorUnPackAuthActive = 122;
constexpr uint32_t errorUnPackAccessAuthResp = 123;
constexpr uint32_t errorUnPackSessNegRequ = 124;
constexpr uint32_t errorUnPackSessNegAck = 125;
constexpr uint32_t errorUnPackGroupKeyNotice = 126;
constexpr uint32_t errorSendAccessAuthRequ = 127;
constexpr uint32_t errorVerifyASUECertificateAuthResult = 128;
constexpr uint32_t errorSendSessionNegResp = 129;
constexpr uint32_t errorDecryptNMKFailure = 130;
constexpr uint32_t errorSendGroupKeyResp = 131;
constexpr uint32_t errorSendSessionNegRequ = 132;
constexpr uint32_t errorTimeOutWaitSessNegResp = 133;
constexpr uint32_t errorUnPackSessNegResp = 134;
// Separate from code 118, so a receiver that reacts to HMAC failures has to test for both.
constexpr uint32_t errorVerifyHMACFailure2 = 135;
constexpr uint32_t errorSendSessionNegAck = 136;
constexpr uint32_t errorEncryptNMKFailure = 137;
constexpr uint32_t errorTimeOutGroupKeyResp = 138;
constexpr uint32_t errorSendGroupKeyNotify = 139;
constexpr uint32_t errorUnPackGroupKeyResp = 140;
constexpr uint32_t errorGroupKeyRespMSKIDMisMatch = 141;
constexpr uint32_t errorGroupKeyRespUSKIDMisMatch = 142;
constexpr uint32_t errorGroupKeyRespADDIDMisMatch = 143;
constexpr uint32_t errorGroupKeyRespKeyNotifyIDMisMatch = 144;
constexpr uint32_t errorNoSetupCertificate = 145;
constexpr uint32_t errorSearchCertificateIdentity = 146;
constexpr uint32_t errorNoUseASCertificate = 147;
constexpr uint32_t errorSearchCertificateIssureName = 148;
constexpr uint32_t errorEnumSystemCertificate = 149;
// The driver refused a key or the port state at the end of an exchange.
constexpr uint32_t errorInstallKeyFailure = 150;
// No base key can be derived from the configured key (a key kind other than
// text or hexadecimal) or from the certificate phase's key agreement.
constexpr uint32_t errorDeriveBKFailure = 151;

// Export results.
constexpr uint32_t errCreateLogFileFailure = 200;
constexpr uint32_t errStartProtocolServiceFailure = 201;
constexpr uint32_t errOpenAdapterFailure = 203;
constexpr uint32_t errCloseProtocolDeviceFailure = 204;
constexpr uint32_t errStopProtocolServiceFailure = 205;
constexpr uint32_t errIndicateProcPointNULL = 206;
constexpr uint32_t errDriverRequestFailure = 209;
constexpr uint32_t errNoAdapterSelected = 210;
constexpr uint32_t errQueryBSSIDListFailure = 211;
constexpr uint32_t errGetDLLVersionFailure = 215;
constexpr uint32_t errGetFileVersionInfoFailure = 216;
constexpr uint32_t errGetFileLastWriteTimeFailure = 217;
constexpr uint32_t errCreateReceiveThreadFailure = 218;
constexpr uint32_t errPreShareKeyIsNULL = 219;
// The list isn't in numeric order here, so check all of it before giving a new result a number.
constexpr uint32_t errNoValidWLANAdapter = 228;
constexpr uint32_t errCreateAdhocNetworkFailure = 220;
constexpr uint32_t errCreateAdhocThreadFailure = 221;
constexpr uint32_t errStopWZCSVCFailure = 230;
constexpr uint32_t errQueryConnectStatusFailure = 231;
constexpr uint32_t errQueryWirelessModeFailure = 232;
constexpr uint32_t errQueryAssociateTimeFailure = 233;
constexpr uint32_t errCreateSendThreadFailure = 234;
constexpr uint32_t errNoWAPIAdapter = 235;
constexpr uint32_t errSetOIDValueFailure = 288;

// WAI states of the station side.
constexpr uint32_t WAI_STATE_IDLE = 0;
constexpr uint32_t WAI_STATE_WAIT_ACCESS_AUTH_RESP = 1;
constexpr uint32_t WAI_STATE_WAIT_SESS_NEG_REQU = 2;
constexpr uint32_t WAI_STATE_WAIT_SESS_NEG_ACK = 3;
constexpr uint32_t WAI_STATE_WAIT_GROUP_KEY_NOTIFY = 4;
// No constant here has the value 5, so the states can't be walked by adding one.
constexpr uint32_t WAI_STATE_GROUP_KEY_RESP_SENT = 6;

// States of the ad hoc initiator; 0 is idle. The last lasts only while the
// GroupKeyResp is being handled.
constexpr uint32_t ADHOC_STATE_IDLE = 0;
// The numbers overlap with the station's but differ in meaning: 3 waits for a response here and
// for an acknowledgement there. A state value must be read together with the role it belongs to.
constexpr uint32_t ADHOC_STATE_WAIT_SESS_NEG_RESP = 3;
constexpr uint32_t ADHOC_STATE_SESS_NEG_ACK_SENT = 4;
constexpr uint32_t ADHOC_STATE_WAIT_GROUP_KEY_RESP = 5;
constexpr uint32_t ADHOC_STATE_GROUP_KEY_RESP_RECEIVED = 6;

}  // namespace pellam
