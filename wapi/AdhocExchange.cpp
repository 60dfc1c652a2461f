/*
 * Runs the key negotiation of an ad hoc network in both roles. As responder it answers a session
 * request, checks the acknowledgement and takes over the peer's group key; as initiator it sends
 * the request, acknowledges the response and announces its own group key. Each role has its own
 * state and key set, WAIState with keys and AdhocInitiatorState with initiatorKeys, while the peer
 * address and the keyInstallFailed flag are shared. The exported functions set the network up,
 * start the threads and stop them again.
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

// The initiator's data serial number and key announcement identifier (also
// the initial vector of the NMK encryption): one fixed value.
const uint8_t kAdhocKeyNotifyId[16] = {0x5C, 0x36, 0x5C, 0x36, 0x5C, 0x36, 0x5C, 0x36,
                                       0x5C, 0x36, 0x5C, 0x36, 0x5C, 0x36, 0x5C, 0x37};

void Log(const char* text) { WAPIDebugReport(0, 0, text); }


// Address order: byte by byte, unsigned.
int CompareAddress(const uint8_t a[6], const uint8_t b[6]) { return std::memcmp(a, b, 6); }

// Addresses the message to AdhocPeerAddress, which must be set before. Returns 0 both when the
// frame cannot be built and when it cannot be sent.
int SendToPeer(FrameSlot& slot, const uint8_t* message, uint16_t length) {
  uint8_t frame[kWaiFrameMax];
  uint16_t n = BuildFrame(Lib().AdhocPeerAddress, message, length, frame);
  return n != 0 && SendFromSlot(slot, frame, n);
}

// Derives the BK from the configured pre-shared key; a result other than 0 is an error code that
// the callers hand on.
uint32_t AdhocBk(uint8_t bk[16], const char* where) {
  const _WAPIPROTOCOL_ADHOC_CONFIG& c = *Lib().adhocConfig;
  return TakePskBk(c.key, c.keyKind, bk, where);
}

bool NewChallenge(uint8_t out[32]) {
  // Each call supplies 16 bytes, so two of them fill the 32-byte challenge. If either fails, the
  // caller gives up its step.
  return WAPIProtocolGenerateChallenge(out) == 0 && WAPIProtocolGenerateChallenge(out + 16) == 0;
}

// Both roles and the network setup build their WIE here. It has to come out the same on both
// stations, because SessNegAckAdhoc compares the peer's with its own byte by byte.
void AdhocWie(_WAPIPROTOCOL_WIE* wie) { FillWie(wie, kSuitePsk, 20); }

// ------------------------------------------------------------- responder

uint32_t SessNegRequAdhoc(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  std::memset(&lib.keptRequest, 0, sizeof(lib.keptRequest));
  const uint32_t mode = lib.adhocConfig->securityMode;
  if (mode == 1 && lib.WAIState != WAI_STATE_IDLE) return 0;
  WaiSessNegRequ request;
  // The message begins 14 bytes into the frame, so a frame of 134 bytes leaves 120 to unpack.
  if (UnpackSessNegRequ(&request, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackSessNegRequ, "ProcessWAPIProtocolSessNegRequAdhoc(): errorUnPackSessNegRequ!");
  Notify(notifyReceiveSessNegRequ, "ProcessWAPIProtocolSessNegRequAdhoc(): notifyReceiveSessNegRequ!(A)");
  uint8_t bkid[16] = {};
  // In mode 1 the BK is derived again for each request. The BKID computed from it and the
  // request's addid must equal the one received, so a peer with another pre-shared key is refused
  // here. In other modes the BK already in keys is used and the BKID in the response stays zero.
  if (mode == 1) {
    if (uint32_t error = AdhocBk(lib.keys.bk, "ProcessWAPIProtocolSessNegRequAdhoc")) return error;
    ComputeBkid(lib.keys.bk, request.addid, bkid);
    if (std::memcmp(bkid, request.bkid, 16) != 0)
      return Fail(errorBKIDMisMatch, "ProcessWAPIProtocolSessNegRequAdhoc(): errorBKIDMisMatch!");
  }
  // Bit 0x10 adds two conditions: the USKID must pass ApplyUskidRule, and the challenge must be
  // the one held in nextAeChallenge. A request without the bit skips both.
  if (request.flag & 0x10) {
    if (!ApplyUskidRule(request.uskid, lib.AdhocFirstUskNegotiation))
      return Fail(errorUSKSAInvalidate, "ProcessWAPIProtocolSessNegRequAdhoc(): errorUSKSAInvalidate!");
    if (std::memcmp(request.aeChallenge, lib.nextAeChallenge, 32) != 0)
      return Fail(errorAEChallengeMisMatch, "ProcessWAPIProtocolSessNegRequAdhoc(): errorAEChallengeMisMatch!");
  }
  // Only a request that passed its checks names the current peer: a refused
  // one must not re-point the keys and the port of a negotiation under way.
  SetEvent(lib.events[2]);
  // The first six bytes of addid are the initiator's address, the last six the responder's, as
  // ProcessWAPIProtocolSendSessNegRequAdhoc writes them. SendToPeer and the address comparison
  // below read this field, so it is set before either.
  std::memcpy(lib.AdhocPeerAddress, request.addid, 6);
  uint8_t challenge[32];
  if (!NewChallenge(challenge)) return 0;
  // Must precede the MIC, which is computed with the mak derived here. The challenge made above
  // goes back in the response, so that the initiator can derive the same keys.
  DeriveUsk(lib.keys.bk, request.addid, request.aeChallenge, challenge, &lib.keys);
  WaiSessNegResp& response = lib.keptResponse;
  std::memset(&response, 0, sizeof(response));
  response.flag = request.flag;
  std::memcpy(response.bkid, bkid, 16);
  response.uskid = request.uskid;
  std::memcpy(response.addid, request.addid, 12);
  std::memcpy(response.asueChallenge, challenge, 32);
  std::memcpy(response.aeChallenge, request.aeChallenge, 32);
  AdhocWie(&response.wie);
  uint8_t buffer[512];
  // The message is packed twice into the same buffer: first in the form the MIC covers, then, once
  // response.mic is filled in, as the message that is sent.
  ComputeMic(buffer, PackSessNegRespMic(&response, false, buffer, sizeof(buffer)), lib.keys.mak, response.mic);
  uint16_t n = PackSessNegResp(&response, false, buffer, sizeof(buffer));
  if (n == kWaiFailed) return 0;
  // The later responder steps take the address pair for InstallKey and DriverAPIPortSet from this
  // copy.
  lib.keptRequest = request;
  if (!SendToPeer(lib.ResendFrame, buffer, n))
    return Fail(errorSendSessionNegResp, "ProcessWAPIProtocolSessNegRequAdhoc(): errorSendSessionNegResp!");
  Notify(notifySendSessNegResp, "ProcessWAPIProtocolSessNegRequAdhoc(): notifySendSessNegResp!(A)");
  SetWaiState(WAI_STATE_WAIT_SESS_NEG_ACK);
  StartResendSessNegResp();
  Notify(notifyWaitingSessNegAck, "ProcessWAPIProtocolSessNegRequAdhoc(): notifyWaitingSessNegAck!");
  // Starts the count of failures for this negotiation; GroupKeyNoticeAdhoc reads the flag at its
  // end.
  lib.keyInstallFailed = 0;
  // Each station can be both initiator and responder, but one unicast key is enough for the pair.
  // The station with the lower address installs it as responder and the other as initiator, so
  // both take the key from the negotiation that the higher address started. Between addresses
  // ending in 01 and 05 and otherwise equal, 01 installs here and 05 in SessNegRespAdhoc. Changing
  // one comparison without the other would leave the two with different keys.
  if (CompareAddress(lib.ownMac, lib.AdhocPeerAddress) < 0)
    InstallKey(0, 1, request.uskid, request.addid, request.addid + 6, lib.keys.uek, lib.keys.uck, nullptr);
  return 0;
}

// Completes the responder's unicast part. An acknowledgement is looked at only while one is
// awaited; in other states it is dropped without an error.
uint32_t SessNegAckAdhoc(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.WAIState != WAI_STATE_WAIT_SESS_NEG_ACK) return 0;
  WaiSessNegAck ack;
  if (UnpackSessNegAck(&ack, false, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackSessNegAck, "ProcessWAPIProtocolSessNegAckAdhoc(): errorUnPackSessNegAck!");
  Notify(notifyReceiveSessNegAck, "ProcessWAPIProtocolSessNegAckAdhoc(): notifyReceiveSessNegAck!(A)");
  KillResendTimer(lib.resendSessNegResp, false);
  // The acknowledgement must return the challenge sent in the kept response, which ties it to this
  // negotiation and not to an earlier one.
  if (std::memcmp(ack.asueChallenge, lib.keptResponse.asueChallenge, 32) != 0)
    return Fail(errorASUEChallengeMisMatch, "ProcessWAPIProtocolSessNegAckAdhoc(): errorASUEChallengeMisMatch!");
  if (!MicValid(frame, length, lib.keys.mak, ack.mic))
    return Fail(errorVerifyHMACFailure, "ProcessWAPIProtocolSessNegAckAdhoc(): errorVerifyHMACFailure!");
  // Without bit 0x10 the peer's WIE must equal the one this station builds. Both are packed first
  // so that their encoded bytes are compared, and a difference also ends the association.
  if (!(ack.flag & 0x10)) {
    _WAPIPROTOCOL_WIE own;
    AdhocWie(&own);
    uint8_t a[800], b[800];
    uint16_t na = PackWIE(&ack.wie, false, a, 0, sizeof(a));
    uint16_t nb = PackWIE(&own, false, b, 0, sizeof(b));
    // The lengths are compared before the bytes, so memcmp stays within both results. A failure to
    // pack the own WIE is caught as well, since nb then differs from a valid na.
    if (na == kWaiFailed || na != nb || std::memcmp(a, b, na) != 0) {
      if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
      return Fail(errorWIEaeMisMatch, "ProcessWAPIProtocolSessNegAckAdhoc(): errorWIEaeMisMatch!");
    }
  }
  const uint8_t* addid = lib.keptRequest.addid;
  // The same address rule as in SessNegRequAdhoc, so the second installation step is taken just by
  // the station that took the first.
  if (CompareAddress(lib.ownMac, lib.AdhocPeerAddress) < 0)
    InstallKey(0, 2, ack.uskid, addid, addid + 6, lib.keys.uek, lib.keys.uck, nullptr);
  SetWaiState(WAI_STATE_WAIT_GROUP_KEY_NOTIFY);
  Notify(notifyWaitingGroupKeyNotify, "ProcessWAPIProtocolSessNegAckAdhoc(): notifyWaitingGroupKeyNotify!");
  return 0;
}

// Takes over the peer's group key, answers it and finishes the responder's role. It relies on
// SessNegAckAdhoc having moved the state on, and on the keys and the request kept by
// SessNegRequAdhoc.
uint32_t GroupKeyNoticeAdhoc(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.WAIState != WAI_STATE_WAIT_GROUP_KEY_NOTIFY) return 0;
  WaiGroupKeyNotify notify;
  uint8_t buffer[256];
  // Starts as failed, so that a call that reports no error but packs no answer is recognised below
  // and nothing is sent.
  uint16_t n = kWaiFailed;
  if (uint32_t error = ReceiveGroupKeyNotify(frame, length, "ProcessWAPIProtocolGroupKeyNoticeAdhoc", "!(A)",
                                             &lib.keys, &notify, buffer, sizeof(buffer), &n))
    return error;
  if (n == kWaiFailed) return 0;
  int sent = SendToPeer(lib.ResendFrame, buffer, n);
  // ResendFrame also carries the session response, so the group response gets a slot of its own.
  // The copy is made under sendLock to keep it whole against other holders of that lock.
  EnterCriticalSection(&lib.sendLock);
  lib.AdhocGroupRespFrame = lib.ResendFrame;
  LeaveCriticalSection(&lib.sendLock);
  if (!sent) return Fail(errorSendGroupKeyResp, "ProcessWAPIProtocolGroupKeyNoticeAdhoc(): errorSendGroupKeyResp!");
  Notify(notifySendGroupKeyResp, "ProcessWAPIProtocolGroupKeyNoticeAdhoc(): notifySendGroupKeyResp!(A)");
  SetWaiState(WAI_STATE_GROUP_KEY_RESP_SENT);
  StartResendGroupKeyResp();
  const uint8_t* addid = lib.keptRequest.addid;
  // There is no address comparison here: the group key belongs to the station that announced it,
  // so the responder installs the peer's key in each direction's negotiation.
  InstallKey(1, 1, notify.mskid, addid, addid + 6, lib.keys.mek, lib.keys.mck, notify.dataSerial);
  if (!DriverAPIPortSet(0, addid, addid + 6)) {
    Log("port state 0 refused");
    lib.keyInstallFailed = 1;
  }
  uint32_t result = 0;
  if (lib.keyInstallFailed) {
    result = Fail(errorInstallKeyFailure, "ProcessWAPIProtocolGroupKeyNoticeAdhoc(): errorInstallKeyFailure!");
  } else {
    Notify(notifyEncryptFinished, "ProcessWAPIProtocolGroupKeyNoticeAdhoc(): notifyEncryptFinished...(A)");
  }
  // The state returns to idle after a failed installation too, otherwise mode 1 would ignore the
  // next request. The flag and the event that follow are set on success alone.
  SetWaiState(WAI_STATE_IDLE);
  if (result) return result;
  lib.PeerGroupKeyInstalled = 1;
  SetEvent(lib.events[3]);
  return 0;
}

// ------------------------------------------------------------- initiator

uint32_t SessNegRespAdhoc(const uint8_t* frame, uint16_t length) {
  // Checks the responder's answer, acknowledges it and at once announces this station's group key.
  // It works on initiatorKeys throughout, so a negotiation in which this station is the responder
  // keeps its own keys.
  Library& lib = Lib();
  const uint32_t mode = lib.adhocConfig->securityMode;
  if (mode == 1 && lib.AdhocInitiatorState != ADHOC_STATE_WAIT_SESS_NEG_RESP) return 0;
  WaiSessNegResp response;
  if (UnpackSessNegResp(&response, false, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackSessNegResp, "ProcessWAPIProtocolSessNegRespAdhoc(): errorUnPackSessNegResp!");
  Notify(notifyReceiveSessNegResp, "ProcessWAPIProtocolSessNegRespAdhoc(): notifyReceiveSessNegResp!(S)");
  KillResendTimer(lib.resendSessNegRequ, false);
  if ((response.flag & 0x10) && !ApplyUskidRule(response.uskid, lib.AdhocFirstUskNegotiation))
    return Fail(errorUSKSAInvalidate, "ProcessWAPIProtocolSessNegRespAdhoc(): errorUSKSAInvalidate!");
  // The response must carry back the challenge that was sent in the request.
  if (std::memcmp(response.aeChallenge, lib.initiatorChallenge, 32) != 0)
    return Fail(errorAEChallengeMisMatch, "ProcessWAPIProtocolSessNegRespAdhoc(): errorAEChallengeMisMatch!");
  uint8_t addid[12];
  // Own address first, then the peer's, the same order as in the request. The responder derives
  // its keys from that request's addid; swapped halves would give another mak and the MIC check
  // would fail.
  std::memcpy(addid, lib.ownMac, 6);
  std::memcpy(addid + 6, lib.AdhocPeerAddress, 6);
  // The MIC of the response can be checked only after this, because the responder's challenge in
  // that very message goes into the mak.
  DeriveUsk(lib.initiatorKeys.bk, addid, lib.initiatorChallenge, response.asueChallenge, &lib.initiatorKeys);
  if (!MicValid(frame, length, lib.initiatorKeys.mak, response.mic))
    return Fail(errorVerifyHMACFailure, "ProcessWAPIProtocolSessNegRespAdhoc(): errorVerifyHMACFailure!");
  // Without bit 0x10 the responder's first unicast suite must be SMS4; any other ends the
  // association as well as the negotiation.
  if (!(response.flag & 0x10) && response.wie.unicast[0] != kSuiteSms4) {
    if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
    return Fail(errorVerifyHMACFailure2, "ProcessWAPIProtocolSessNegRespAdhoc(): errorVerifyHMACFailure!");
  }
  WaiSessNegAck ack{};
  ack.flag = response.flag;
  std::memcpy(ack.bkid, response.bkid, 16);
  ack.uskid = response.uskid;
  std::memcpy(ack.addid, response.addid, 12);
  std::memcpy(ack.asueChallenge, response.asueChallenge, 32);
  AdhocWie(&ack.wie);
  uint8_t buffer[512];
  ComputeMic(buffer, PackSessNegAckMic(&ack, false, buffer, sizeof(buffer)), lib.initiatorKeys.mak, ack.mic);
  uint16_t n = PackSessNegAck(&ack, false, buffer, sizeof(buffer));
  if (n != kWaiFailed) {
    // The acknowledgement takes over the slot of the request, which has now been answered. The
    // group key announcement below has another slot and so does not overwrite it.
    if (!SendToPeer(lib.AdhocRequestFrame, buffer, n))
      return Fail(errorSendSessionNegAck, "ProcessWAPIProtocolSessNegRespAdhoc(): errorSendSessionNegAck!");
    Notify(notifySendSessNegAck, "ProcessWAPIProtocolSessNegRespAdhoc(): notifySendSessNegAck!(S)");
    SetAdhocInitiatorState(ADHOC_STATE_SESS_NEG_ACK_SENT);
    lib.keyInstallFailed = 0;
    // Counterpart of the comparison in SessNegRequAdhoc: as initiator, the station with the higher
    // address installs the unicast key.
    if (CompareAddress(lib.ownMac, lib.AdhocPeerAddress) > 0)
      InstallKey(0, 3, response.uskid, lib.ownMac, lib.AdhocPeerAddress, lib.initiatorKeys.uek,
                 lib.initiatorKeys.uck, nullptr);
  } else {
    Log("SessNegAck not packed");
  }
  // A new NMK is drawn for each negotiation, and without one no group key is announced.
  if (WAPIProtocolGenerateChallenge(lib.initiatorKeys.nmk) != 0) return 0;
  // Kept in the library because GroupKeyRespAdhoc compares the peer's answer with it and installs
  // the key with its dataSerial.
  WaiGroupKeyNotify& notify = lib.sentNotify;
  std::memset(&notify, 0, sizeof(notify));
  notify.flag = ack.flag;
  notify.mskid = 0;
  notify.uskid = ack.uskid;
  std::memcpy(notify.addid, addid, 12);
  std::memcpy(notify.dataSerial, kAdhocKeyNotifyId, 16);
  std::memcpy(notify.keyNotifyId, kAdhocKeyNotifyId, 16);
  notify.keyData.length = 16;
  // Needs the kek from DeriveUsk. The encrypted NMK goes into the message, while the plain one
  // stays in initiatorKeys for DeriveMsk to work on.
  if (Sms4Ofb(kAdhocKeyNotifyId, lib.initiatorKeys.nmk, 16, lib.initiatorKeys.kek, notify.keyData.data) != 0)
    return Fail(errorEncryptNMKFailure, "ProcessWAPIProtocolSessNegRespAdhoc(): errorEncryptNMKFailure!");
  DeriveMsk(&lib.initiatorKeys);
  // Computed after the key data is in place, since a field changed later would no longer match its
  // MIC.
  ComputeMic(buffer, PackGroupKeyNotifyMic(&notify, buffer, sizeof(buffer)), lib.initiatorKeys.mak, notify.mic);
  n = PackGroupKeyNotify(&notify, buffer, sizeof(buffer));
  if (n != kWaiFailed) {
    if (!SendToPeer(lib.AdhocGroupNotifyFrame, buffer, n))
      return Fail(errorSendGroupKeyNotify, "ProcessWAPIProtocolSessNegRespAdhoc(): errorSendGroupKeyNotify!");
    Notify(notifySendGroupKeyRequ, "ProcessWAPIProtocolSessNegRespAdhoc(): notifySendGroupKeyRequ!(S)");
    SetAdhocInitiatorState(ADHOC_STATE_WAIT_GROUP_KEY_RESP);
    StartResendSessNegAckGroup();
  }
  Notify(notifyWaitingGroupNotifyResp, "ProcessWAPIProtocolSessNegRespAdhoc(): notifyWaitingGroupNotifyResp!(S)");
  return 0;
}

// Ends the initiator's role: the peer confirms the announced group key, and this station then
// installs that key for itself.
uint32_t GroupKeyRespAdhoc(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.AdhocInitiatorState != ADHOC_STATE_WAIT_GROUP_KEY_RESP) return 0;
  WaiGroupKeyResp response;
  if (UnpackGroupKeyResp(&response, frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackGroupKeyResp, "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorUnPackGroupKeyResp!");
  Notify(notifyReceiveGroupKeyResp, "ProcessWAPIProtocolGroupKeyRespAdhoc(): notifyReceiveGroupKeyResp!(S)");
  KillResendTimer(lib.resendSessNegAckGroup, false);
  if (!MicValid(frame, length, lib.initiatorKeys.mak, response.mic))
    return Fail(errorVerifyHMACFailure, "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorVerifyHMACFailure!");
  const WaiGroupKeyNotify& sent = lib.sentNotify;
  // The answer must repeat the USKID, MSKID, addid and identifier of the announcement. The
  // announced MSKID is 0, so an answer with MSKID 1 stops with errorGroupKeyRespMSKIDMisMatch and
  // no key is installed.
  if (response.uskid != sent.uskid)
    return Fail(errorGroupKeyRespUSKIDMisMatch, "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorGroupKeyRespUSKIDMisMatch!");
  if (response.mskid != sent.mskid)
    return Fail(errorGroupKeyRespMSKIDMisMatch, "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorGroupKeyRespMSKIDMisMatch!");
  if (std::memcmp(response.addid, sent.addid, 12) != 0)
    return Fail(errorGroupKeyRespADDIDMisMatch, "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorGroupKeyRespADDIDMisMatch!");
  if (std::memcmp(response.keyNotifyId, sent.keyNotifyId, 16) != 0)
    return Fail(errorGroupKeyRespKeyNotifyIDMisMatch,
                "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorGroupKeyRespKeyNotifyIDMisMatch!");
  SetAdhocInitiatorState(ADHOC_STATE_GROUP_KEY_RESP_RECEIVED);
  InstallKey(1, 2, response.mskid, lib.ownMac, lib.AdhocPeerAddress, lib.initiatorKeys.mek, lib.initiatorKeys.mck,
             sent.dataSerial);
  if (!DriverAPIPortSet(0, lib.ownMac, lib.AdhocPeerAddress)) {
    Log("port state 0 refused");
    // A refused port state counts like a failed key installation, so the check below covers both.
    lib.keyInstallFailed = 1;
  }
  // Set before the result is examined, so that a failed installation does not keep mode 1 from
  // sending another request.
  SetAdhocInitiatorState(ADHOC_STATE_IDLE);
  if (lib.keyInstallFailed)
    return Fail(errorInstallKeyFailure, "ProcessWAPIProtocolGroupKeyRespAdhoc(): errorInstallKeyFailure!");
  Notify(notifyEncryptFinished, "ProcessWAPIProtocolGroupKeyRespAdhoc(): notifyEncryptFinished...(S)");
  lib.OwnGroupKeyAcknowledged = 1;
  return 0;
}

}  // namespace

// Names the answers an initiator receives. The list must agree with the cases of
// DispatchWAIAdhocInitiator: a subtype missing there is dropped with result 0.
bool IsInitiatorMessage(uint8_t subtype) { return subtype == WAI_SESS_NEG_RESP || subtype == WAI_GROUP_KEY_RESP; }

// Each message has its own handler on the thread of its role: the
// responder's on the ad hoc receive thread, the initiator's on the peer
// thread.
uint32_t DispatchWAIAdhoc(const uint8_t* frame, uint16_t length) {
  switch (CheckWAIHeader(frame, length)) {
    case WAI_SESS_NEG_REQU:
      return SessNegRequAdhoc(frame, length);
    case WAI_SESS_NEG_ACK:
      return SessNegAckAdhoc(frame, length);
    case WAI_GROUP_KEY_NOTIFY:
      return GroupKeyNoticeAdhoc(frame, length);
    default:
      return 0;
  }
}

uint32_t DispatchWAIAdhocInitiator(const uint8_t* frame, uint16_t length) {
  switch (CheckWAIHeader(frame, length)) {
    case WAI_SESS_NEG_RESP:
      return SessNegRespAdhoc(frame, length);
    case WAI_GROUP_KEY_RESP:
      return GroupKeyRespAdhoc(frame, length);
    default:
      return 0;
  }
}

// Opens a negotiation with the station in AdhocPeerAddress, which must be set before the call. In
// mode 1 nothing is sent while an earlier negotiation of this role is still open.
uint32_t ProcessWAPIProtocolSendSessNegRequAdhoc() {
  Library& lib = Lib();
  if (lib.adhocConfig->securityMode == 1 && lib.AdhocInitiatorState != ADHOC_STATE_IDLE) return 0;
  if (!NewChallenge(lib.initiatorChallenge)) return 0;
  WaiSessNegRequ& request = lib.sentRequest;
  std::memset(&request, 0, sizeof(request));
  std::memcpy(request.addid, lib.ownMac, 6);
  std::memcpy(request.addid + 6, lib.AdhocPeerAddress, 6);
  if (uint32_t error = AdhocBk(lib.initiatorKeys.bk, "ProcessWAPIProtocolSendSessNegRequAdhoc")) return error;
  // The BKID covers the address pair, so addid has to be complete by now. The responder recomputes
  // it from the addid it receives.
  ComputeBkid(lib.initiatorKeys.bk, request.addid, request.bkid);
  std::memcpy(request.aeChallenge, lib.initiatorChallenge, 32);
  uint8_t buffer[256];
  uint16_t n = PackSessNegRequ(&request, buffer, sizeof(buffer));
  if (n == kWaiFailed) return 0;
  if (!SendToPeer(lib.AdhocRequestFrame, buffer, n))
    return Fail(errorSendSessionNegRequ, "ProcessWAPIProtocolSendSessNegRequAdhoc(): errorSendSessionNegRequ!");
  const uint8_t* p = lib.AdhocPeerAddress;
  char text[160];
  std::snprintf(text, sizeof(text), "%s DestMac:%02X%02X%02X%02X%02X%02X",
                "ProcessWAPIProtocolSendSessNegRequAdhoc(): notifySendSessNegRequ!(S)", p[0], p[1], p[2], p[3], p[4],
                p[5]);
  Notify(notifySendSessNegRequ, text);
  // Reached after a successful send. Each earlier return leaves the state as it was, so in mode 1
  // a failed attempt can simply be repeated.
  SetAdhocInitiatorState(ADHOC_STATE_WAIT_SESS_NEG_RESP);
  Notify(notifyWaitingSessNegResp, "ProcessWAPIProtocolSendSessNegRequAdhoc(): notifyWaitingSessNegResp... !(S)");
  return 0;
}

// ------------------------------------------------------------------ exports

PELLAM_API uint32_t WAPIAPIAcquireCreateAdhocConfigParam(const _WAPIPROTOCOL_ADHOC_CONFIG* config) {
  // Sets up an ad hoc network and makes it ready to negotiate. Two copies of the configuration are
  // filled: setup for ConfigureAdhocNetwork, and the library's own, from which the handlers later
  // read the mode and the key.
  Library& lib = Lib();
  if (!config || !lib.adhocConfig || !lib.WAIStateLockReady) return errCreateAdhocNetworkFailure;
  AdhocSetup setup{};
  setup.securityMode = config->securityMode;
  // A longer SSID is cut, for example from 40 to 32 bytes, so that the copy on the next line stays
  // within that limit.
  setup.ssidLength = config->ssidLength > 32 ? 32 : config->ssidLength;
  std::memcpy(setup.ssid, config->ssid, setup.ssidLength);
  setup.channel = config->channel;
  if (config->securityMode != 0) AdhocWie(&setup.wie);
  if (lib.sharedEvent) ResetEvent(lib.sharedEvent);
  _WAPIPROTOCOL_ADHOC_CONFIG& copy = *lib.adhocConfig;
  copy.securityMode = config->securityMode;
  copy.ssidLength = setup.ssidLength;
  std::memcpy(copy.ssid, config->ssid, sizeof(copy.ssid));
  copy.channel = config->channel;
  if (config->securityMode == 1) {
    copy.keyKind = config->keyKind;
    std::memcpy(copy.key, config->key, sizeof(copy.key));
    // Ends the stored key with a zero whatever the caller passed; a key that fills the whole array
    // loses its last byte.
    copy.key[sizeof(copy.key) - 1] = 0;
  }
  StopInfraReceiveThread();
  StopSendThread();
  KillAdhocTimers();
  // The responder's timer is shared with the infrastructure side, which
  // zeroes it only for its own networks: a new ad hoc network also counts
  // the responder's resends from nothing. The infrastructure request's timer
  // belongs to the network the station left: nothing of it may resend or
  // time out on the ad hoc one.
  KillResendTimer(lib.resendSessNegResp, true);
  KillResendTimer(lib.resendAccessAuthRequ, true);
  if (!ConfigureAdhocNetwork(&setup)) {
    Log("ad hoc network not set up");
    return errCreateAdhocNetworkFailure;
  }
  // Mode 0 has no key negotiation, so capture is stopped and neither the send thread nor the ad
  // hoc threads are started.
  if (config->securityMode == 0) {
    WAPIProtocolStopCapture();
    return 0;
  }
  // The stored key ends with a zero, so a zero in the first byte means that it is empty.
  if (config->securityMode == 1 && copy.key[0] == 0) {
    ReportError(errPreShareKeyIsNULL, "WAPIAPIAcquireCreateAdhocConfigParam(): errPreShareKeyIsNULL!");
    return errPreShareKeyIsNULL;
  }
  WAPIProtocolStartCapture();
  // Cleared before the new threads start, so that the results of an earlier network are not taken
  // for this one's.
  lib.PeerGroupKeyInstalled = 0;
  lib.OwnGroupKeyAcknowledged = 0;
  if (!StartSendThread()) return errCreateSendThreadFailure;
  // Threads of an earlier ad hoc network are stopped before their successors are started.
  StopAdhocThreads();
  if (!StartAdhocReceiveThread()) return errCreateAdhocThreadFailure;
  // Both events are cleared before the peer thread starts, so it does not begin with a signal left
  // from an earlier network.
  ResetEvent(lib.events[2]);
  ResetEvent(lib.events[3]);
  if (!StartAdhocPeerThread()) return errCreateAdhocThreadFailure;
  if (config->securityMode == 1) {
    // Both roles are put to idle together under the lock. In mode 1 neither role begins a
    // negotiation from another state, so a state left by the previous network would block the new
    // one.
    EnterCriticalSection(&lib.WAIStateLock);
    lib.WAIState = WAI_STATE_IDLE;
    lib.AdhocInitiatorState = ADHOC_STATE_IDLE;
    LeaveCriticalSection(&lib.WAIStateLock);
    Notify(notifyWaitingSessNegRequ, "WAPIAPIAcquireCreateAdhocConfigParam(): notifyWaitingSessNegRequ!");
  }
  return 0;
}

PELLAM_API uint32_t WAPIAPIDestroyAdhoc() {
  Library& lib = Lib();
  // The events are tested first, so the call also works when they do not exist. Clearing them and
  // both flags removes the results of the network being left.
  if (lib.events[2]) ResetEvent(lib.events[2]);
  if (lib.events[3]) ResetEvent(lib.events[3]);
  lib.PeerGroupKeyInstalled = 0;
  lib.OwnGroupKeyAcknowledged = 0;
  if (lib.selectedType == 1) {
    _WAPIPROTOCOL_WLAN_CONFIG c;
    FillWlanConfig(&c, 1, kDummySsid, 32, 1, 3, lib.wirelessMode == 3 ? 12 : lib.wirelessMode == 2 ? 13 : 0, nullptr);
    if (!DriverAPIWlanConfigSet(&c)) {
      Log("infrastructure configuration refused");
      return 0;
    }
  }
  StopAdhocThreads();
  return 0;
}

}  // namespace pellam
