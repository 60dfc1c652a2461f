// The bytes of WAI: frame filters, the 12-byte WAI header, reassembly of
// fragmented messages, and the packers and unpackers of every message and
// attribute the library exchanges, with the WAPI information element.
//
// Packers: (record, buffer, size) -> bytes written, or kWaiFailed when a
// field does not fit or cannot be encoded. Whole-message packers write the
// header first; the Mic and Signed packers write the body fields only, from
// offset 0. Unpackers: (record out, message from its WAI header, length) ->
// bytes consumed, or kWaiFailed for a truncated or malformed message. Every
// count and length read from a message is checked against the room of its
// record field before anything is copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wapi/CertificateRecords.h"

namespace pellam {

constexpr uint16_t kWaiFailed = 0xFFFF;
constexpr uint16_t kEtherTypeWai = 0x88B4;
constexpr uint32_t kWaiFrameMax = 2714;     // every receive buffer and the send buffer
constexpr uint32_t kWaiMessageMax = 65535;  // a reassembled message
constexpr uint32_t kWaiPackBuffer = 32768;  // the handlers' packing buffer

enum WaiSubtype : uint8_t {
  WAI_PREAUTH_START = 1,
  WAI_STAKEY_REQU = 2,
  WAI_AUTH_ACTIVE = 3,
  WAI_ACCESS_AUTH_REQU = 4,
  WAI_ACCESS_AUTH_RESP = 5,
  WAI_CERT_AUTH_REQU = 6,
  WAI_CERT_AUTH_RESP = 7,
  WAI_SESS_NEG_REQU = 8,
  WAI_SESS_NEG_RESP = 9,
  WAI_SESS_NEG_ACK = 10,
  WAI_GROUP_KEY_NOTIFY = 11,
  WAI_GROUP_KEY_RESP = 12,
};

constexpr uint32_t kSuiteCertificate = 0x00147201;  // also the SMS4 cipher
constexpr uint32_t kSuitePsk = 0x00147202;
constexpr uint32_t kSuiteSms4 = 0x00147201;

#pragma pack(push, 1)
struct _WAPIPROTOCOL_WIE {
  uint8_t elementId;
  uint8_t length;
  uint16_t version;
  uint16_t akmCount;
  uint16_t reserved1;
  uint32_t akm[16];
  uint16_t unicastCount;
  uint16_t reserved2;
  uint32_t unicast[16];
  uint32_t multicast;
  uint16_t capability;
  uint16_t bkidCount;
  uint8_t bkid[16][16];
};
#pragma pack(pop)
static_assert(sizeof(_WAPIPROTOCOL_WIE) == 404);
static_assert(offsetof(_WAPIPROTOCOL_WIE, akm) == 8);
static_assert(offsetof(_WAPIPROTOCOL_WIE, unicast) == 76);
static_assert(offsetof(_WAPIPROTOCOL_WIE, multicast) == 140);
static_assert(offsetof(_WAPIPROTOCOL_WIE, bkid) == 148);

// A u8-length value: length, up to 255 bytes and a terminating zero.
struct WaiShortValue {
  uint8_t length;
  uint8_t data[255];
  uint8_t terminator;
};

struct WaiEcdhParameter {
  uint8_t type;  // 1: the parameter bytes follow
  uint16_t length;
  uint8_t data[256];
  uint8_t terminator;
};

constexpr int kWaiMaxIdentities = 16;
struct WaiIdentityList {
  uint8_t type;
  uint16_t length;
  uint8_t reserved;
  uint16_t count;
  _WAPIPROTOCOL_IDENTITY identity[kWaiMaxIdentities];
};

struct WaiCertVerifyResult {
  uint8_t type;
  uint16_t length;
  uint8_t challenge1[32];
  uint8_t challenge2[32];
  uint8_t asueResult;
  _WAPIPROTOCOL_CERTIFICATE asueCertificate;
  uint8_t aeResult;
  _WAPIPROTOCOL_CERTIFICATE aeCertificate;
};

struct WaiAuthActive {
  uint8_t flag;
  uint8_t authId[32];
  _WAPIPROTOCOL_IDENTITY asuIdentity;
  _WAPIPROTOCOL_CERTIFICATE aeCertificate;
  WaiEcdhParameter ecdh;
};

struct WaiAccessAuthRequ {
  uint8_t flag;
  uint8_t authId[32];
  uint8_t asueChallenge[32];
  WaiShortValue asueKeyData;
  _WAPIPROTOCOL_IDENTITY aeIdentity;
  _WAPIPROTOCOL_CERTIFICATE asueCertificate;
  WaiEcdhParameter ecdh;
  WaiIdentityList asuList;  // only with FLAG bit 3
  _WAPIPROTOCOL_SIGNATURE signature;
};

struct WaiAccessAuthResp {
  uint8_t flag;
  uint8_t asueChallenge[32];
  uint8_t aeChallenge[32];
  uint8_t accessResult;
  WaiShortValue asueKeyData;
  WaiShortValue aeKeyData;
  _WAPIPROTOCOL_IDENTITY aeIdentity;
  _WAPIPROTOCOL_IDENTITY asueIdentity;
  WaiCertVerifyResult certResult;  // only with FLAG bit 3
  _WAPIPROTOCOL_SIGNATURE asuSignature[2];
  uint32_t asuSignatureCount;
  _WAPIPROTOCOL_SIGNATURE aeSignature;
};

struct WaiSessNegRequ {
  uint8_t flag;
  uint8_t bkid[16];
  uint8_t uskid;
  uint8_t addid[12];
  uint8_t aeChallenge[32];
};

struct WaiSessNegResp {
  uint8_t flag;
  uint8_t bkid[16];
  uint8_t uskid;
  uint8_t addid[12];
  uint8_t asueChallenge[32];
  uint8_t aeChallenge[32];
  _WAPIPROTOCOL_WIE wie;
  uint8_t mic[20];
};

struct WaiSessNegAck {
  uint8_t flag;
  uint8_t bkid[16];
  uint8_t uskid;
  uint8_t addid[12];
  uint8_t asueChallenge[32];
  _WAPIPROTOCOL_WIE wie;
  uint8_t mic[20];
};

struct WaiGroupKeyNotify {
  uint8_t flag;
  uint8_t mskid;
  uint8_t uskid;
  uint8_t addid[12];
  uint8_t dataSerial[16];
  uint8_t keyNotifyId[16];
  WaiShortValue keyData;
  uint8_t mic[20];
};

struct WaiGroupKeyResp {
  uint8_t flag;
  uint8_t mskid;
  uint8_t uskid;
  uint8_t addid[12];
  uint8_t keyNotifyId[16];
  uint8_t mic[20];
};

struct WaiCertAuthRequ {
  uint8_t addid[12];
  uint8_t challenge1[32];
  uint8_t challenge2[32];
  _WAPIPROTOCOL_CERTIFICATE certificate1;
  _WAPIPROTOCOL_CERTIFICATE certificate2;
  uint32_t hasAsuList;
  WaiIdentityList asuList;
};

struct WaiCertAuthResp {
  uint8_t addid[12];
  WaiCertVerifyResult result;
  _WAPIPROTOCOL_SIGNATURE signature[2];
  uint32_t twoSignatures;
};

// The reassembly state of one receive thread.
struct WAIReassembly {
  uint8_t buffer[kWaiMessageMax];
  uint32_t length;
  uint8_t lastSubtype;
  uint16_t lastSequence;
  uint8_t lastFragment;
};

// ---- Frames.
// The address the infrastructure filter tracks as the access point's, and
// the roaming flag raised when a new one is taken.
struct WaiPeerTracking {
  uint8_t aeAddress[6];
  // Which frames from another address are heard at all: only a message that
  // may open an exchange of its own; null hears any.
  bool (*mayRepoint)(const uint8_t* frame, uint16_t length);
  int roaming;
};

// `own` is the station's address. 0 drop, 1 from the AE, 2 from another
// address whose message may open an exchange. The filter takes no address
// itself: anyone in range can send, so a new address is taken only once
// its message has passed its checks (TakeNewAccessPoint).
int Is88B4Packet(const uint8_t* frame, uint16_t length, const uint8_t own[6], WaiPeerTracking* tracking);
// The frame's source becomes the AE address, and the roaming flag is raised.
void TakeNewAccessPoint(WaiPeerTracking* tracking, const uint8_t* frame);
int Is88B4PacketAdhoc(const uint8_t* frame, uint16_t length, const uint8_t own[6]);
// The subtype (1-5, 8-12) of the message 14 bytes into the frame, or 0.
uint8_t CheckWAIHeader(const uint8_t* frame, uint16_t length);
// 1 when the state's buffer holds a whole message (the frame it came in
// from its Ethernet header on).
int ReassembleWAIMessage(WAIReassembly* state, const uint8_t* frame, uint16_t length);

// ---- Header.
uint16_t PackWAIHeader(uint8_t subtype, uint16_t sequence, uint8_t* buffer, uint16_t size);
void PatchWAILength(uint8_t* message, uint16_t length);

// ---- Attributes: (record, buffer, offset, size) -> offset after, or kWaiFailed.
uint16_t PackWIE(const _WAPIPROTOCOL_WIE* wie, bool withBkid, uint8_t* buffer, uint16_t offset, uint16_t size);
// The offset after the element, or kWaiFailed.
uint16_t UnpackWIE(_WAPIPROTOCOL_WIE* wie, bool withBkid, const uint8_t* data, uint16_t offset, uint16_t size);
uint16_t PackIdentity(const _WAPIPROTOCOL_IDENTITY* identity, uint8_t* buffer, uint16_t offset, uint16_t size);
uint16_t PackSignature(const _WAPIPROTOCOL_SIGNATURE* signature, uint8_t* buffer, uint16_t offset, uint16_t size);
uint16_t PackCertVerifyResult(const WaiCertVerifyResult* result, uint8_t* buffer, uint16_t offset, uint16_t size);

// ---- Messages.
uint16_t UnpackAuthActive(WaiAuthActive* out, const uint8_t* message, uint16_t length);
uint16_t PackAccessAuthRequ(const WaiAccessAuthRequ* in, uint8_t* buffer, uint16_t size);
uint16_t PackAccessAuthRequSigned(const WaiAccessAuthRequ* in, uint8_t* buffer, uint16_t size);
uint16_t UnpackAccessAuthRequ(WaiAccessAuthRequ* out, const uint8_t* message, uint16_t length);
uint16_t UnpackAccessAuthResp(WaiAccessAuthResp* out, const uint8_t* message, uint16_t length);
uint16_t PackCertAuthRequ(const WaiCertAuthRequ* in, uint8_t* buffer, uint16_t size);
uint16_t UnpackCertAuthRequ(WaiCertAuthRequ* out, const uint8_t* message, uint16_t length);
uint16_t UnpackCertAuthResp(WaiCertAuthResp* out, const uint8_t* message, uint16_t length);
uint16_t PackSessNegRequ(const WaiSessNegRequ* in, uint8_t* buffer, uint16_t size);
uint16_t UnpackSessNegRequ(WaiSessNegRequ* out, const uint8_t* message, uint16_t length);
uint16_t PackSessNegResp(const WaiSessNegResp* in, bool wieBkid, uint8_t* buffer, uint16_t size);
uint16_t PackSessNegRespMic(const WaiSessNegResp* in, bool wieBkid, uint8_t* buffer, uint16_t size);
uint16_t UnpackSessNegResp(WaiSessNegResp* out, bool wieBkid, const uint8_t* message, uint16_t length);
uint16_t PackSessNegAck(const WaiSessNegAck* in, bool wieBkid, uint8_t* buffer, uint16_t size);
uint16_t PackSessNegAckMic(const WaiSessNegAck* in, bool wieBkid, uint8_t* buffer, uint16_t size);
uint16_t UnpackSessNegAck(WaiSessNegAck* out, bool wieBkid, const uint8_t* message, uint16_t length);
uint16_t PackGroupKeyNotify(const WaiGroupKeyNotify* in, uint8_t* buffer, uint16_t size);
uint16_t PackGroupKeyNotifyMic(const WaiGroupKeyNotify* in, uint8_t* buffer, uint16_t size);
uint16_t UnpackGroupKeyNotify(WaiGroupKeyNotify* out, const uint8_t* message, uint16_t length);
uint16_t PackGroupKeyResp(const WaiGroupKeyResp* in, uint8_t* buffer, uint16_t size);
uint16_t PackGroupKeyRespMic(const WaiGroupKeyResp* in, uint8_t* buffer, uint16_t size);
uint16_t UnpackGroupKeyResp(WaiGroupKeyResp* out, const uint8_t* message, uint16_t length);

}  // namespace pellam
