/*
 * Runs the station's half of the key negotiation: it checks received frames, derives session and
 * group keys, answers the access point and installs the keys in the driver. A session request
 * leads to a response and a wait for the acknowledgement; the acknowledgement leads to a wait for
 * the group key notice, or straight back to idle on a rekey; the group key notice ends the
 * exchange. The handlers share the Library object from Lib(), which holds the state, the key set,
 * the kept request and response and the install failure flag. They return 0 on success and also
 * for frames they drop, and an error code once a failure has been reported.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "wapi/Exchange.h"
#include "wapi/KeyDerivation.h"
#include "wapi/LogFile.h"
#include "wapi/Pellam.h"
#include "wapi/ProtocolDriver.h"
#include "wapi/Sha256.h"
#include "wapi/Sms4.h"
#include "wapi/WorkerThreads.h"

namespace pellam {

namespace {

// The MIC covers the frame from offset 26 up to its last 20 bytes. The unpackers start at offset
// 14, so the 12 bytes from 14 to 25 are parsed but not covered by the MIC.
constexpr uint32_t kBody = 26;
constexpr uint32_t kMicLength = 20;

void Log(const char* text) { WAPIDebugReport(0, 0, text); }

}  // namespace

// Returning the code lets a caller report a failure and leave in one statement.
uint32_t Fail(uint32_t code, const char* text) {
  ReportError(code, text);
  return code;
}

// Returns 0 with the answer packed, or the reported error code. A 0 does not prove that packing
// worked: the caller must still compare *answerLength with kWaiFailed. On an error *answerLength
// is not written.
uint32_t ReceiveGroupKeyNotify(const uint8_t* frame, uint16_t length, const char* where, const char* mark,
                               KeySet* keys, WaiGroupKeyNotify* notify, uint8_t* answer, uint16_t size,
                               uint16_t* answerLength) {
  char text[160];
  // Every call rewrites the same buffer, so a returned pointer holds its message only until the
  // next call.
  auto report = [&](const char* what, const char* end) {
    std::snprintf(text, sizeof(text), "%s(): %s%s", where, what, end);
    return text;
  };
  // The short-frame test must come first, because the cast would wrap: a length of 10 would become
  // 65532 bytes to unpack.
  if (length < 14 || UnpackGroupKeyNotify(notify, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackGroupKeyNotice, report("errorUnPackGroupKeyNotice", "!"));
  Notify(notifyReceiveGroupKeyNotify, report("notifyReceiveGroupKeyNotify", mark));
  // The MIC is checked before the group key is taken, so a frame that fails here leaves nmk, mek
  // and mck as they were.
  if (!MicValid(frame, length, keys->mak, notify->mic))
    return Fail(errorVerifyHMACFailure, report("errorVerifyHMACFailure", "!"));
  if (!TakeGroupKey(*notify, keys)) return Fail(errorDecryptNMKFailure, report("errorDecryptNMKFailure", "!"));
  *answerLength = PackGroupKeyAnswer(*notify, keys->mak, answer, size);
  return 0;
}

// The identifier is 16 bytes of HMAC over the address pair, keyed with bk. Two sides with the same
// bk and addresses get the same value, so comparing identifiers shows whether the keys agree
// without sending them.
void ComputeBkid(const uint8_t bk[16], const uint8_t addid[12], uint8_t bkid[16]) {
  uint8_t out[16];
  KdHmacSha256(addid, 12, bk, 16, out, 16);
  std::memcpy(bkid, out, 16);
}

// The received MIC covers the body without its trailing MIC.
bool MicValid(const uint8_t* frame, uint16_t length, const uint8_t mak[16], const uint8_t mic[20]) {
  // Without this test the subtraction below would wrap. The smallest accepted frame is 46 bytes,
  // which gives an empty body.
  if (length < kBody + kMicLength) return false;
  return WAIVerifyMic(frame + kBody, uint16_t(length - kBody - kMicLength), mak, mic) != 0;
}

// partLength is passed directly from a packer, so its failure value must be caught before it is
// used as a byte count. On failure mic keeps its earlier content and a log line is the sole sign.
void ComputeMic(const uint8_t* part, uint16_t partLength, const uint8_t mak[16], uint8_t mic[20]) {
  if (partLength == kWaiFailed || !WAIComputeMic(part, partLength, mak, mic)) Log("MIC not computed");
}

// The session keys are installed as kind 0, with step 1 after the response is sent and step 2
// after the acknowledgement; the group key is kind 1. A null serial leaves DataSerialNumber zero.
// A refusal is not returned but recorded in keyInstallFailed, which the handlers read at the end
// of the exchange.
void InstallKey(uint32_t kind, uint32_t step, uint8_t keyId, const uint8_t first[6], const uint8_t second[6],
                const uint8_t enc[16], const uint8_t integrity[16], const uint8_t* serial) {
  _WAPIPROTOCOL_KEY_INFO key{};
  key.KeyKind = kind;
  key.InstallStep = step;
  key.KeyId = keyId;
  std::memcpy(key.first, first, 6);
  std::memcpy(key.second, second, 6);
  key.EncryptionKeyLength = 16;
  std::memcpy(key.EncryptionKey, enc, 16);
  key.IntegrityKeyLength = 16;
  std::memcpy(key.IntegrityKey, integrity, 16);
  if (serial) std::memcpy(key.DataSerialNumber, serial, 16);
  // A key the driver refused: the exchange must not end as "encryption
  // finished" while the driver lacks it.
  if (!DriverAPIKeySet(&key)) {
    Log("key refused by the driver");
    Lib().keyInstallFailed = 1;
  }
  std::memset(&key, 0, sizeof(key));
}

// The length is stored as given and not computed from the fields, so the caller must pass the
// value that fits them.
void FillWie(_WAPIPROTOCOL_WIE* wie, uint32_t akm, uint8_t length) {
  std::memset(wie, 0, sizeof(*wie));
  wie->elementId = 0x44;
  wie->length = length;
  wie->version = 1;
  wie->akmCount = 1;
  wie->akm[0] = akm;
  wie->unicastCount = 1;
  wie->unicast[0] = kSuiteSms4;
  wie->multicast = kSuiteSms4;
}

namespace {

// A zero length from BuildFrame counts as failure and nothing is sent.
int SendToAe(const uint8_t* message, uint16_t length) {
  Library& lib = Lib();
  uint8_t frame[kWaiFrameMax];
  uint16_t n = BuildFrame(lib.tracking.aeAddress, message, length, frame);
  return n != 0 && SendFromSlot(lib.ResendFrame, frame, n);
}

}  // namespace

// The text is 12 + 32 + 32 = 76 bytes, and swapping the two challenges would give different keys.
// The request handler passes the access point's challenge first and the station's second.
void DeriveUsk(const uint8_t bk[16], const uint8_t addid[12], const uint8_t first[32], const uint8_t second[32],
               KeySet* keys) {
  uint8_t text[76];
  std::memcpy(text, addid, 12);
  std::memcpy(text + 12, first, 32);
  std::memcpy(text + 44, second, 32);
  uint8_t usk[96];
  ExpandUsk(bk, text, sizeof(text), usk);
  // Bytes 0 to 63 are split into four 16-byte keys. The last 32 are hashed into the library's
  // nextAeChallenge, the value a later rekey request must present, so this function changes shared
  // state beyond the key set it is given.
  std::memcpy(keys->uek, usk, 16);
  std::memcpy(keys->uck, usk + 16, 16);
  std::memcpy(keys->mak, usk + 32, 16);
  std::memcpy(keys->kek, usk + 48, 16);
  Sha256Digest(usk + 64, 32, Lib().nextAeChallenge);
  std::memset(usk, 0, sizeof(usk));
}

void DeriveMsk(KeySet* keys) {
  uint8_t msk[32];
  ExpandMsk(keys->nmk, msk);
  std::memcpy(keys->mek, msk, 16);
  std::memcpy(keys->mck, msk + 16, 16);
  std::memset(msk, 0, sizeof(msk));
}

// Needs the kek from an earlier DeriveUsk. OFB has no integrity check, so a wrong kek would give a
// wrong NMK without an error; the MIC test in ReceiveGroupKeyNotify comes first for that reason.
bool TakeGroupKey(const WaiGroupKeyNotify& notify, KeySet* keys) {
  // The key data must be the 16-byte NMK: a longer field would overflow it.
  if (notify.keyData.length != 16 || Sms4Ofb(notify.keyNotifyId, notify.keyData.data, 16, keys->kek, keys->nmk) != 0)
    return false;
  DeriveMsk(keys);
  return true;
}

uint16_t PackGroupKeyAnswer(const WaiGroupKeyNotify& notify, const uint8_t mak[16], uint8_t* buffer, uint16_t size) {
  WaiGroupKeyResp response{};
  response.flag = notify.flag;
  response.mskid = notify.mskid;
  response.uskid = notify.uskid;
  std::memcpy(response.addid, notify.addid, 12);
  std::memcpy(response.keyNotifyId, notify.keyNotifyId, 16);
  // The inner call fills buffer before ComputeMic reads it. The MIC has to be in the response
  // before the complete message is packed over the same buffer.
  ComputeMic(buffer, PackGroupKeyRespMic(&response, buffer, size), mak, response.mic);
  return PackGroupKeyResp(&response, buffer, size);
}

uint32_t TakePskBk(const char* key, uint32_t kind, uint8_t bk[16], const char* where) {
  Library& lib = Lib();
  // The flag is cleared before the derivation, so it stays false even if that fails. The test
  // compares addresses: a bk held elsewhere does not affect it.
  if (bk == lib.keys.bk) lib.certificateBk = false;
  if (DerivePskBk(key, kind, bk)) return 0;
  char text[128];
  std::snprintf(text, sizeof(text), "%s(): errorDeriveBKFailure!", where);
  return Fail(errorDeriveBKFailure, text);
}

// The low bit of uskid must be 0 in the first negotiation and then alternate. With 1 kept, a uskid
// of 2 has bit 0 and is accepted; a uskid of 3 has bit 1 and is refused, yet the kept value is 0
// afterwards.
bool ApplyUskidRule(uint8_t uskid, uint32_t first) {
  Library& lib = Lib();
  uint8_t b = uskid & 1;
  uint8_t expected = 0;
  // The kept value changes before the comparison, also for a refusal.
  if (first) {
    lib.CurrentUskid = b;
  } else {
    expected = uint8_t(lib.CurrentUskid ^ 1);
    lib.CurrentUskid = expected;
  }
  return b == expected;
}

uint32_t ProcessWAPIProtocolSessNegRequ(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  std::memset(&lib.keptRequest, 0, sizeof(lib.keptRequest));
  const uint32_t mode = lib.apConfig ? lib.apConfig->securityMode : 0;
  const uint32_t state = lib.WAIState;
  // Requests that arrive out of turn are dropped without an error. Mode 2 also accepts one while
  // waiting for it, whereas mode 1 accepts one only when idle.
  if (mode == 2 && state != WAI_STATE_IDLE && state != WAI_STATE_WAIT_SESS_NEG_REQU) return 0;
  if (mode == 1 && state != WAI_STATE_IDLE) return 0;
  WaiSessNegRequ request;
  if (length < 14 || UnpackSessNegRequ(&request, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackSessNegRequ, "ProcessWAPIProtocolSessNegRequ(): errorUnPackSessNegRequ!");
  Notify(notifyReceiveSessNegRequ, "ProcessWAPIProtocolSessNegRequ(): notifyReceiveSessNegRequ!");
  uint8_t addid[12];
  // The access point's address comes first. Both the key identifier and the session keys are
  // computed from this order.
  std::memcpy(addid, lib.tracking.aeAddress, 6);
  std::memcpy(addid + 6, lib.ownMac, 6);
  uint8_t bkid[16] = {};
  if (mode == 2) {
    ComputeBkid(lib.keys.bk, addid, bkid);
    // TakePskBk clears certificateBk when it writes this bk, so a key from a pre-shared exchange
    // is refused here even if its identifier matches.
    if (!lib.certificateBk || std::memcmp(bkid, request.bkid, 16) != 0)
      return Fail(errorBKSAInvalidate, "ProcessWAPIProtocolSessNegRequ(): errorBKSAInvalidate!");
  } else if (mode == 1) {
    if (uint32_t error = TakePskBk(lib.apConfig->psk.key, lib.apConfig->psk.keyKind, lib.keys.bk,
                                   "ProcessWAPIProtocolSessNegRequ"))
      return error;
    ComputeBkid(lib.keys.bk, addid, bkid);
    if (std::memcmp(bkid, request.bkid, 16) != 0)
      return Fail(errorBKIDMisMatch, "ProcessWAPIProtocolSessNegRequ(): errorBKIDMisMatch!");
  }
  // With this bit set the request is a rekey and must continue the previous negotiation, through
  // both the alternating uskid bit and the challenge computed then. The comparison has to precede
  // DeriveUsk, which overwrites nextAeChallenge.
  if (request.flag & 0x10) {
    if (!ApplyUskidRule(request.uskid, lib.FirstUskNegotiation)) return Fail(errorUSKSAInvalidate, "ProcessWAPIProtocolSessNegRequ(): errorUSKSAInvalidate!");
    if (std::memcmp(request.aeChallenge, lib.nextAeChallenge, 32) != 0)
      return Fail(errorAEChallengeMisMatch, "ProcessWAPIProtocolSessNegRequ(): errorAEChallengeMisMatch!");
  }
  // The 32-byte challenge is generated in two halves, and a failure of either drops the request
  // before new keys are derived.
  if (WAPIProtocolGenerateChallenge(lib.asueChallenge) != 0 || WAPIProtocolGenerateChallenge(lib.asueChallenge + 16) != 0)
    return 0;
  DeriveUsk(lib.keys.bk, addid, request.aeChallenge, lib.asueChallenge, &lib.keys);

  WaiSessNegResp& response = lib.keptResponse;
  std::memset(&response, 0, sizeof(response));
  response.flag = request.flag;
  std::memcpy(response.bkid, bkid, 16);
  response.uskid = request.uskid;
  std::memcpy(response.addid, request.addid, 12);
  std::memcpy(response.asueChallenge, lib.asueChallenge, 32);
  std::memcpy(response.aeChallenge, request.aeChallenge, 32);
  FillWie(&response.wie, mode == 2 ? kSuiteCertificate : mode == 1 ? kSuitePsk : 0, 22);
  auto buffer = std::make_unique<uint8_t[]>(kWaiPackBuffer);
  // The response is packed twice: first the part the MIC covers, then the whole message including
  // the MIC. The mak used is the one DeriveUsk has just produced.
  ComputeMic(buffer.get(), PackSessNegRespMic(&response, true, buffer.get(), kWaiPackBuffer), lib.keys.mak,
             response.mic);
  uint16_t n = PackSessNegResp(&response, true, buffer.get(), kWaiPackBuffer);
  if (n == kWaiFailed) return 0;
  lib.keptRequest = request;
  if (!SendToAe(buffer.get(), n))
    return Fail(errorSendSessionNegResp, "ProcessWAPIProtocolSessNegRequ(): errorSendSessionNegResp!");
  Notify(notifySendSessNegResp, "ProcessWAPIProtocolSessNegRequ(): notifySendSessNegResp!");
  SetWaiState(WAI_STATE_WAIT_SESS_NEG_ACK);
  Notify(notifyWaitingSessNegAck, "ProcessWAPIProtocolSessNegRequ(): notifyWaitingSessNegAck!");
  // The flag is reset before the first install of the negotiation. From here on it collects
  // refusals up to the end of the exchange, so clearing it after InstallKey would lose one.
  lib.keyInstallFailed = 0;
  InstallKey(0, 1, request.uskid, lib.tracking.aeAddress, lib.ownMac, lib.keys.uek, lib.keys.uck, nullptr);
  StartResendSessNegResp();
  return 0;
}

uint32_t ProcessWAPIProtocolSessNegAck(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.WAIState != WAI_STATE_WAIT_SESS_NEG_ACK) return 0;
  WaiSessNegAck ack;
  if (length < 14 || UnpackSessNegAck(&ack, false, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackSessNegAck, "ProcessWAPIProtocolSessNegAck(): errorUnPackSessNegAck!");
  Notify(notifyReceiveSessNegAck, "ProcessWAPIProtocolSessNegAck(): notifyReceiveSessNegAck!");
  KillResendTimer(lib.resendSessNegResp, false);
  if (std::memcmp(ack.asueChallenge, lib.keptResponse.asueChallenge, 32) != 0)
    return Fail(errorASUEChallengeMisMatch, "ProcessWAPIProtocolSessNegAck(): errorASUEChallengeMisMatch!");
  if (!MicValid(frame, length, lib.keys.mak, ack.mic))
    return Fail(errorVerifyHMACFailure, "ProcessWAPIProtocolSessNegAck(): errorVerifyHMACFailure!");
  // Outside a rekey, the access point's element must equal the one in the configuration. Both are
  // packed and compared as bytes; requiring equal lengths also catches a failed second pack or a
  // null apConfig, since na is already known to be valid.
  if (!(ack.flag & 0x10)) {
    uint8_t a[800], b[800];
    uint16_t na = PackWIE(&ack.wie, false, a, 0, sizeof(a));
    uint16_t nb = lib.apConfig ? PackWIE(&lib.apConfig->wie, false, b, 0, sizeof(b)) : kWaiFailed;
    if (na == kWaiFailed || na != nb || std::memcmp(a, b, na) != 0) {
      if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
      return Fail(errorWIEaeMisMatch, "ProcessWAPIProtocolSessNegAck(): errorWIEaeMisMatch!");
    }
  }
  InstallKey(0, 2, ack.uskid, lib.tracking.aeAddress, lib.ownMac, lib.keys.uek, lib.keys.uck, nullptr);
  SetWaiState(WAI_STATE_WAIT_GROUP_KEY_NOTIFY);
  // An accepted rekey leaves CurrentUskid equal to the request's low bit, so the exchange ends
  // here without a group key notice. The state returns to idle before an install failure is
  // reported.
  if ((ack.flag & 0x10) && (lib.keptRequest.uskid & 1) == lib.CurrentUskid) {
    lib.UserCertificateIndex = 0;
    lib.FirstUskNegotiation = 0;
    SetWaiState(WAI_STATE_IDLE);
    if (lib.keyInstallFailed) return Fail(errorInstallKeyFailure, "ProcessWAPIProtocolSessNegAck(): errorInstallKeyFailure!");
    return 0;
  }
  Notify(notifyWaitingGroupKeyNotify, "ProcessWAPIProtocolSessNegAck(): notifyWaitingGroupKeyNotify!");
  return 0;
}

uint32_t ProcessWAPIProtocolGroupKeyNotice(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.WAIState != WAI_STATE_WAIT_GROUP_KEY_NOTIFY) return 0;
  WaiGroupKeyNotify notify;
  uint8_t buffer[256];
  uint16_t n = kWaiFailed;
  if (uint32_t error = ReceiveGroupKeyNotify(frame, length, "ProcessWAPIProtocolGroupKeyNotice", "!", &lib.keys,
                                             &notify, buffer, sizeof(buffer), &n))
    return error;
  // The received key was taken but no answer could be packed, so the handler stops with the state
  // unchanged.
  if (n == kWaiFailed) return 0;
  if (!SendToAe(buffer, n))
    return Fail(errorSendGroupKeyResp, "ProcessWAPIProtocolGroupKeyNotice(): errorSendGroupKeyResp!");
  Notify(notifySendGroupKeyResp, "ProcessWAPIProtocolGroupKeyNotice(): notifySendGroupKeyResp!");
  SetWaiState(WAI_STATE_GROUP_KEY_RESP_SENT);
  InstallKey(1, 1, notify.mskid, lib.tracking.aeAddress, lib.ownMac, lib.keys.mek, lib.keys.mck, notify.dataSerial);
  // A refused port change sets the same flag as a refused key, so either one prevents the finished
  // notice.
  if (!DriverAPIPortSet(0, lib.tracking.aeAddress, lib.ownMac)) {
    Log("port state 0 refused");
    lib.keyInstallFailed = 1;
  }
  // The flag also covers the session key installs of the two earlier handlers. A failure still
  // runs the cleanup below, so the state returns to idle in both cases.
  bool failed = lib.keyInstallFailed;
  if (failed)
    ReportError(errorInstallKeyFailure, "ProcessWAPIProtocolGroupKeyNotice(): errorInstallKeyFailure!");
  else
    Notify(notifyEncryptFinished, "ProcessWAPIProtocolGroupKeyNotice(): notifyEncryptFinished");
  lib.UserCertificateIndex = 0;
  for (auto& c : lib.associationCounters) c = 0;
  // From now on ApplyUskidRule expects the uskid bit to alternate instead of starting at 0.
  lib.FirstUskNegotiation = 0;
  SetWaiState(WAI_STATE_IDLE);
  // Clearing the flag afterwards keeps a later group key notice from reporting the same roam
  // again.
  if (lib.tracking.roaming) {
    const uint8_t* a = lib.tracking.aeAddress;
    char text[128];
    std::snprintf(text, sizeof(text),
                  "ProcessWAPIProtocolGroupKeyNotice(): notifyRoamingSuccess %02x%02x%02x%02x%02x%02x", a[0], a[1],
                  a[2], a[3], a[4], a[5]);
    Notify(notifyRoamingSuccess, text);
    lib.tracking.roaming = 0;
  }
  return failed ? uint32_t(errorInstallKeyFailure) : 0u;
}

}  // namespace pellam
