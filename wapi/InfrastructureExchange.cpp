#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "wapi/Certificate.h"
#include "wapi/CertificateCodec.h"
#include "wapi/CertificateStore.h"
#include "wapi/Ecc.h"
#include "wapi/Exchange.h"
#include "wapi/KeyDerivation.h"
#include "wapi/LogFile.h"
#include "wapi/Pellam.h"
#include "wapi/ProtocolDriver.h"
#include "wapi/Sha256.h"
#include "wapi/WorkerThreads.h"

namespace pellam {

namespace {

constexpr uint32_t kBody = 26;
// A signature attribute's type byte and u16 length field, which its length
// does not count.
constexpr uint32_t kSignatureAttributeHead = 3;

void Log(const char* text) { WAPIDebugReport(0, 0, text); }

bool SameCertificate(const _WAPIPROTOCOL_CERTIFICATE& a, const _WAPIPROTOCOL_CERTIFICATE& b) {
  if (a.cer_identify != b.cer_identify || a.cer_length != b.cer_length) return false;
  if (a.cer_identify == kCertX509) return a.cer_length <= sizeof(a.data) && std::memcmp(a.data, b.data, a.cer_length) == 0;
  // GBW certificates are compared in their wire form.
  auto wa = std::make_unique<uint8_t[]>(kWaiPackBuffer);
  auto wb = std::make_unique<uint8_t[]>(kWaiPackBuffer);
  uint16_t na = PackCertificate(&a, wa.get(), 0, kWaiPackBuffer);
  uint16_t nb = PackCertificate(&b, wb.get(), 0, kWaiPackBuffer);
  return na != 0xFFFF && na == nb && std::memcmp(wa.get(), wb.get(), na) == 0;
}

bool SameIdentity(const _WAPIPROTOCOL_IDENTITY& a, const _WAPIPROTOCOL_IDENTITY& b) {
  return a.type == b.type && a.length == b.length && a.length <= sizeof(a.data) &&
         std::memcmp(a.data, b.data, a.length) == 0;
}

// The own identity against the STA_ASUE identity of the response.
bool OwnIdentityMatches(const _WAPIPROTOCOL_IDENTITY& own, const _WAPIPROTOCOL_IDENTITY& got) {
  if (own.type == kCertX509)
    return got.type == kCertX509 && got.length >= own.length && std::memcmp(own.data, got.data, own.length) == 0;
  if (own.type == kCertGbw) {
    if (got.type != kCertGbw) return false;
    uint8_t s = own.data[0], i = own.data[kGbwIdentityIssuerOffset];
    return std::memcmp(own.data, got.data, size_t(s) + 1) == 0 &&
           std::memcmp(own.data + kGbwIdentityIssuerOffset, got.data + kGbwIdentityIssuerOffset, size_t(i) + 1) == 0 &&
           std::memcmp(own.data + kGbwIdentitySerialOffset, got.data + kGbwIdentitySerialOffset, 4) == 0;
  }
  return true;
}

// The AS's verdict on a certificate, with the text of the result.
void ReportCertResult(uint32_t code, const char* name, uint8_t result) {
  char text[256];
  int n = std::snprintf(text, sizeof(text), "ProcessWAPIProtocolAccessAuthResp(): %s", name);
  CertResultText(result, text + n);
  std::strncat(text, "!", sizeof(text) - std::strlen(text) - 1);
  ReportError(code, text);
}

int SendToAe(const uint8_t* message, uint16_t length) {
  Library& lib = Lib();
  uint8_t frame[kWaiFrameMax];
  uint16_t n = BuildFrame(lib.tracking.aeAddress, message, length, frame);
  if (n == 0) return 0;
  return SendFromSlot(lib.ResendFrame, frame, n);
}

// Step 5 of the AuthActive handler: the certificates of this exchange.
uint32_t ChooseCertificates(const WaiAuthActive& active) {
  Library& lib = Lib();
  const _WAPIPROTOCOL_ACCESSAP_CONFIG& c = *lib.apConfig;
  if (c.cert.user.cer_length > 10 && c.cert.userKey.length == 24 && c.cert.as.cer_length > 10) {
    lib.userCertificate = c.cert.user;
    lib.userKey = c.cert.userKey;
    lib.asCertificate = c.cert.as;
    return 0;
  }
  auto entries = std::make_unique<_WAPIPROTOCOL_SYSTEM_CERTIFICATE[]>(kMaxSystemCertificates);
  uint32_t count = 0;
  std::vector<_WAPIPROTOCOL_SYSTEM_CERTIFICATE*> pointers(kMaxSystemCertificates);
  for (int i = 0; i < kMaxSystemCertificates; ++i) pointers[i] = &entries[i];
  // A user certificate whose key is missing is listed (key length 0) only
  // so that it can be seen and deleted: a store holding one cannot be
  // enumerated for an exchange, and the caller is told so rather than left
  // waiting on a request that can never be signed.
  bool keyMissing = false;
  if (WAPIAPIEnumSystemCertificate(&count, pointers.data()) == 0)
    for (uint32_t i = 0; i < count; ++i) keyMissing |= entries[i].isUser == 1 && entries[i].privateKeyLength == 0;
  else
    keyMissing = true;
  if (keyMissing)
    return Fail(errorEnumSystemCertificate, "ProcessWAPIProtocolAuthActive(): errorEnumSystemCertificate!");
  if (count < 2) return Fail(errorNoSetupCertificate, "ProcessWAPIProtocolAuthActive(): errorNoSetupCertificate!");
  bool asFound = false;
  for (uint32_t i = 0; i < count && !asFound; ++i) {
    if (entries[i].isUser != 0) continue;
    _WAPIPROTOCOL_IDENTITY id;
    if (build_certificate_identity(&entries[i].certificate, &id) != 0)
      return Fail(errorSearchCertificateIdentity, "ProcessWAPIProtocolAuthActive(): errorSearchCertificateIdentity!");
    if (std::memcmp(&id, &active.asuIdentity, sizeof(id)) == 0) {
      lib.asCertificate = entries[i].certificate;
      asFound = true;
    }
  }
  if (!asFound) return Fail(errorNoUseASCertificate, "ProcessWAPIProtocolAuthActive(): errorNoUseASCertificate!");
  _WAPIPROTOCOL_CERT_STRING aeIssuer{}, issuer{};
  if (get_certificate_issuer_name(&active.aeCertificate, &aeIssuer) != 0)
    return Fail(errorSearchCertificateIssureName, "ProcessWAPIProtocolAuthActive(): errorSearchCertificateIssureName!");
  for (uint32_t i = lib.UserCertificateIndex; i < count; ++i) {
    // Only a certificate that can sign is chosen: its key is one of the curve.
    if (entries[i].isUser != 1 || entries[i].privateKeyLength != 24) continue;
    std::memset(&issuer, 0, sizeof(issuer));
    if (get_certificate_issuer_name(&entries[i].certificate, &issuer) != 0)
      return Fail(errorSearchCertificateIssureName,
                  "ProcessWAPIProtocolAuthActive(): errorSearchCertificateIssureName!");
    if (std::memcmp(&issuer, &aeIssuer, sizeof(issuer)) == 0) {
      lib.userCertificate = entries[i].certificate;
      std::memset(&lib.userKey, 0, sizeof(lib.userKey));
      lib.userKey.length = entries[i].privateKeyLength;
      std::memcpy(lib.userKey.data, entries[i].privateKey, entries[i].privateKeyLength);
      lib.UserCertificateIndex = i;
      return 0;
    }
  }
  lib.UserCertificateIndex = 0;
  return Fail(errorNoUseCertificate, "ProcessWAPIProtocolAuthActive(): errorNoUseCertificate");
}

// The ASU's verdict of a response whose request asked for certificate
// authentication: 0 when both certificates are valid, an error already
// reported, or kVerdictRejectedUser when the ASU rejected the user
// certificate (reported; the next AuthActive tries the next one).
constexpr uint32_t kVerdictRejectedUser = 0xFFFFFFFF;

uint32_t CheckVerdict(const WaiAccessAuthResp& response) {
  Library& lib = Lib();
  // The AE's certificate counts only with the ASU's verdict on it, signed
  // by the ASU and tied to this exchange: both challenges and the two
  // certificates this exchange used. The verdict carries the AE's challenge
  // (the one this response gives, which the base key is derived from) first
  // and ours second.
  const WaiCertVerifyResult& result = response.certResult;
  if (!(response.flag & 0x08) || std::memcmp(result.challenge1, response.aeChallenge, 32) != 0 ||
      std::memcmp(result.challenge2, lib.asueChallenge, 32) != 0 ||
      !SameCertificate(result.asueCertificate, lib.userCertificate) ||
      !SameCertificate(result.aeCertificate, lib.aeCertificate)) {
    if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
    return Fail(errorVerifyAECertificateAuthResult,
                "ProcessWAPIProtocolAccessAuthResp(): errorVerifyAECertificateAuthResult!");
  }
  auto packed = std::make_unique<uint8_t[]>(kWaiPackBuffer);
  uint16_t packedLength = PackCertVerifyResult(&result, packed.get(), 0, kWaiPackBuffer);
  if (packedLength == kWaiFailed) Log("verification result not packed");
  _WAPIPROTOCOL_CERT_STRING asKey{};
  if (get_certificate_public_key(&lib.asCertificate, &asKey) != 0) Log("AS public key not taken");
  const _WAPIPROTOCOL_SIGNATURE& asuSignature =
      response.asuSignatureCount == 2 ? response.asuSignature[0] : response.asuSignature[1];
  if (packedLength == kWaiFailed || !WAIVerifySignature(packed.get(), packedLength, &asuSignature.value, &asKey))
    return Fail(errorVerifyASUEASUSignFailure, "ProcessWAPIProtocolAccessAuthResp(): errorVerifyASUEASUSignFailure!");
  if (result.aeResult != 0) {
    ReportCertResult(errorVerifyAECertificateAuthResult, "errorVerifyAECertificateAuthResult", result.aeResult);
    if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
    return errorVerifyAECertificateAuthResult;
  }
  if (result.asueResult != 0) {
    ReportCertResult(errorVerifyASUECertificateAuthResult, "errorVerifyASUECertificateAuthResult", result.asueResult);
    SetWaiState(WAI_STATE_IDLE);
    ++lib.UserCertificateIndex;
    return kVerdictRejectedUser;
  }
  lib.vouchedAeCertificate = lib.aeCertificate;
  lib.aeVouched = true;
  return 0;
}

}  // namespace

// ------------------------------------------------------------------ helpers

bool EndsAdhocThread(uint32_t result) {
  switch (result) {
    case 0:
    case errorUnPackAuthActive:
    case errorUnPackAccessAuthResp:
    case errorUnPackSessNegRequ:
    case errorUnPackSessNegAck:
    case errorUnPackGroupKeyNotice:
    case errorUnPackSessNegResp:
    case errorUnPackGroupKeyResp:
      return false;
    default:
      return true;
  }
}

uint16_t BuildFrame(const uint8_t destination[6], const uint8_t* message, uint16_t messageLength,
                    uint8_t frame[kWaiFrameMax]) {
  if (uint32_t(messageLength) + 14 > kWaiFrameMax) return 0;
  std::memcpy(frame, destination, 6);
  std::memcpy(frame + 6, Lib().ownMac, 6);
  frame[12] = 0x88;
  frame[13] = 0xB4;
  std::memcpy(frame + 14, message, messageLength);
  return uint16_t(messageLength + 14);
}

namespace {

bool OpensExchange(const uint8_t* frame, uint16_t length) {
  uint8_t subtype = CheckWAIHeader(frame, length);
  return subtype == WAI_AUTH_ACTIVE || subtype == WAI_SESS_NEG_REQU;
}

// The unproven AE failed, or the one it replaced spoke again: the station
// is back with that one, at rest, as if the unproven one had never spoken.
void FallBackToProvenAe() {
  Library& lib = Lib();
  KillResendTimer(lib.resendAccessAuthRequ, true);
  std::memcpy(lib.tracking.aeAddress, lib.provenAe, 6);
  lib.tracking.roaming = lib.provenRoaming;
  lib.aeUnproven = false;
  SetWaiState(WAI_STATE_IDLE);
}

// A message of the AE that its AuthActive alone named: its reports reach
// the caller only if it passes; a refusal or the end of the exchange
// without a base key returns the station to the proven AE.
uint32_t DispatchFromUnprovenAe(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  ReportHold hold;
  const uint32_t result = DispatchWAIInfrastructure(frame, length);
  std::vector<HeldReport> held = hold.Release();
  if (result != 0 || lib.WAIState == WAI_STATE_IDLE) {
    Log("the new access point was not proven");
    FallBackToProvenAe();
    return 0;
  }
  // Its response verified: its signature, and the ASU's verdict or, for a
  // base-key rekeying, the certificate the ASU vouched for.
  if (lib.WAIState != WAI_STATE_WAIT_ACCESS_AUTH_RESP) lib.aeUnproven = false;
  IndicateHeld(held);
  return 0;
}

}  // namespace

bool MayRepointAccessPoint(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (!OpensExchange(frame, length)) return false;
  // While a new AE is unproven, the one it replaced may still open an
  // exchange.
  return lib.WAIState == WAI_STATE_IDLE || (lib.aeUnproven && std::memcmp(frame + 6, lib.provenAe, 6) == 0);
}

int32_t WAPIProtocolGenerateChallenge(uint8_t out[16]) {
  // A 128-bit counter, least significant word first; the low twelve bytes
  // start nonzero.
  static uint32_t counter[4] = {0x6B8E3A51, 0x2C4D9F17, 0x5A1E7B33, 0};
  static std::mutex lock;
  uint8_t text[49 + 16];
  uint32_t textLength = 0;
  std::unique_lock<std::mutex> guard(lock);
  for (int i = 0; i < 4 && ++counter[i] == 0; ++i) {
  }
  std::memcpy(text, kLabelInfraUnicast, 49);
  textLength = 49;
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) {
      uint8_t byte = uint8_t(counter[w] >> (8 * b));
      if (byte == 0) goto done;
      text[textLength++] = byte;
    }
done:
  guard.unlock();
  GUID guid;
  if (CoCreateGuid(&guid) != S_OK) return -1;
  uint8_t key[16];
  std::memcpy(key, &guid, 16);
  uint8_t expanded[16];
  KdHmacSha256(text, textLength, key, 16, expanded, 16);
  std::memcpy(out, expanded, 16);
  return 0;
}

// ------------------------------------------------------------------ export

PELLAM_API uint32_t WAPIAPIAcquireAccessAPConfigParam(const _WAPIPROTOCOL_ACCESSAP_CONFIG* config) {
  Library& lib = Lib();
  if (!config || !lib.apConfig) return errNoAdapterSelected;
  if (config->infrastructure == 0) {
    _WAPIPROTOCOL_ADHOC_CONFIG adhoc{};
    adhoc.securityMode = config->securityMode;
    adhoc.ssidLength = config->ssidLength > 32 ? 32 : config->ssidLength;
    std::memcpy(adhoc.ssid, config->ssid, adhoc.ssidLength);
    // The hand-over carries the channel number; the driver set-up turns it
    // into a frequency.
    adhoc.channel = config->channel;
    adhoc.keyKind = config->psk.keyKind;
    std::memcpy(adhoc.key, config->psk.key, sizeof(adhoc.key));
    adhoc.key[sizeof(adhoc.key) - 1] = 0;
    return WAPIAPIAcquireCreateAdhocConfigParam(&adhoc);
  }
  std::memcpy(lib.tracking.aeAddress, config->bssid, 6);
  lib.tracking.mayRepoint = MayRepointAccessPoint;
  // A roam belongs to the association it happened in: a new one starts
  // with no roam to report.
  lib.tracking.roaming = 0;
  lib.aeUnproven = false;
  lib.unprovenAbandoned = false;
  std::memcpy(lib.apConfig.get(), config, sizeof(*config));
  // The key fields and the certificate fields share their bytes: only the
  // key text of a pre-shared-key network is cut to its room. In certificate
  // mode that byte belongs to the user certificate, which must go out as
  // issued.
  if (config->securityMode == 1) lib.apConfig->psk.key[sizeof(lib.apConfig->psk.key) - 1] = 0;
  lib.UserCancelFlag = 0;
  for (auto& c : lib.associationCounters) c = 0;
  StopWatcherThread();
  StopSendThread();
  KillResendTimer(lib.resendAccessAuthRequ, true);
  KillResendTimer(lib.resendSessNegResp, true);
  const uint32_t mode = lib.apConfig->securityMode;
  if (mode == 1 && lib.apConfig->psk.key[0] == 0) {
    ReportError(errPreShareKeyIsNULL, "WAPIAPIAcquireAccessAPConfigParam(): errPreShareKeyIsNULL!");
    return errPreShareKeyIsNULL;
  }
  if (mode == 1 || mode == 2) {
    SetWaiState(WAI_STATE_IDLE);
    if (mode == 2)
      Notify(notifyWaitingAuthActive, "WAPIAPIAcquireAccessAPConfigParam(): notifyWaitingAuthActive... !");
    else
      Notify(notifyWaitingSessNegRequ, "WAPIAPIAcquireAccessAPConfigParam(): notifyWaitingSessNegRequ... !");
    if (!DriverAPIPortSet(1, lib.tracking.aeAddress, lib.ownMac)) Log("port state 1 refused");
  }
  if (config->infrastructure == 1) StopAdhocThreads();
  if (mode == 0) {
    WAPIProtocolStopCapture();
    return 0;
  }
  StopInfraReceiveThread();
  WAPIProtocolStartCapture();
  lib.UserCertificateIndex = 0;
  if (!StartInfraReceiveThread()) {
    Log("receive thread not created");
    return errCreateReceiveThreadFailure;
  }
  if (!StartSendThread()) {
    Log("send thread not created");
    return errCreateSendThreadFailure;
  }
  return 0;
}

// ---------------------------------------------------------------- dispatch

uint32_t DispatchWAIInfrastructure(const uint8_t* frame, uint16_t length) {
  switch (CheckWAIHeader(frame, length)) {
    case WAI_AUTH_ACTIVE:
      return ProcessWAPIProtocolAuthActive(frame, length);
    case WAI_ACCESS_AUTH_RESP:
      return ProcessWAPIProtocolAccessAuthResp(frame, length);
    case WAI_SESS_NEG_REQU:
      return ProcessWAPIProtocolSessNegRequ(frame, length);
    case WAI_SESS_NEG_ACK:
      return ProcessWAPIProtocolSessNegAck(frame, length);
    case WAI_GROUP_KEY_NOTIFY:
      return ProcessWAPIProtocolGroupKeyNotice(frame, length);
    default:
      return 0;
  }
}

void AbandonUnprovenExchange() { Lib().unprovenAbandoned = true; }

uint32_t DispatchWAIReceived(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.unprovenAbandoned.exchange(false) && lib.aeUnproven) FallBackToProvenAe();
  const uint8_t* source = frame + 6;
  if (std::memcmp(source, lib.tracking.aeAddress, 6) == 0)
    return lib.aeUnproven ? DispatchFromUnprovenAe(frame, length) : DispatchWAIInfrastructure(frame, length);
  if (lib.aeUnproven && std::memcmp(source, lib.provenAe, 6) == 0) {
    if (!OpensExchange(frame, length)) return 0;
    FallBackToProvenAe();
    return DispatchWAIInfrastructure(frame, length);
  }
  return DispatchWAIFromNewAddress(frame, length);
}

uint32_t DispatchWAIFromNewAddress(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (!MayRepointAccessPoint(frame, length)) return 0;
  const uint8_t* source = frame + 6;
  uint8_t previous[6];
  std::memcpy(previous, lib.tracking.aeAddress, 6);
  // The handler answers the sender and derives its keys with its address;
  // the address stays only if the message passes.
  std::memcpy(lib.tracking.aeAddress, source, 6);
  ReportHold hold;
  const uint32_t result = DispatchWAIInfrastructure(frame, length);
  std::vector<HeldReport> held = hold.Release();
  if (result != 0 || lib.WAIState == WAI_STATE_IDLE) {
    // Refused or dropped: anyone in range could have sent it, so it neither
    // re-points the station nor ends its receive thread, and is not
    // reported. A new configuration taken meanwhile keeps its address.
    if (std::memcmp(lib.tracking.aeAddress, source, 6) == 0) std::memcpy(lib.tracking.aeAddress, previous, 6);
    if (result != 0) Log("message from an unknown sender refused");
    return 0;
  }
  // An AuthActive proves nothing of its sender: it stays the AE only once
  // the certificate phase has proven it.
  lib.aeUnproven = lib.WAIState == WAI_STATE_WAIT_ACCESS_AUTH_RESP;
  std::memcpy(lib.provenAe, previous, 6);
  lib.provenRoaming = lib.tracking.roaming;
  TakeNewAccessPoint(&lib.tracking, frame);
  char text[64];
  std::snprintf(text, sizeof(text), "Is88B4Packet(): %02x%02x%02x%02x%02x%02x", source[0], source[1], source[2],
                source[3], source[4], source[5]);
  Notify(notifyNewPeerMac, text);
  IndicateHeld(held);
  return 0;
}

// -------------------------------------------------------- certificate phase

uint32_t ProcessWAPIProtocolAuthActive(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.WAIState != WAI_STATE_IDLE) return 0;
  auto active = std::make_unique<WaiAuthActive>();
  if (length < 14 || UnpackAuthActive(active.get(), frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackAuthActive, "ProcessWAPIProtocolAuthActive(): errorUnPackAuthActive!");
  Notify(notifyGetAuthActive, "ProcessWAPIProtocolAuthActive(): Get AuthActive!!");
  if ((active->flag & 0x01) && std::memcmp(active->authId, lib.nextAuthId, 32) != 0)
    return Fail(errorSTAaeIdentityMisMatch, "ProcessWAPIProtocolAuthActive(): errorSTAaeIdentityMisMatch!");
  if (uint32_t r = ChooseCertificates(*active)) return r;

  lib.aeCertificate = active->aeCertificate;
  if (build_certificate_identity(&lib.aeCertificate, &lib.aeIdentity) != 0) {
    std::memset(&lib.aeIdentity, 0, sizeof(lib.aeIdentity));
    Log("AE identity not derived");
  }
  // The temporary key: 24 bytes, the first masked to stay below the order.
  uint8_t random[32];
  if (WAPIProtocolGenerateChallenge(random) != 0 || WAPIProtocolGenerateChallenge(random + 16) != 0) return 0;
  std::memcpy(lib.tempKey, random, 24);
  lib.tempKey[0] &= 0xBC;
  uint32_t digits[kEccMaxDigits] = {}, digitCount = 0;
  ecc_bytes_to_digits(lib.tempKey, 24, digits, &digitCount);
  ecc_public_key publicKey;
  ecc_alloc_public_key(&publicKey);
  if (!ecc_public_key_from_private(digits, digitCount, &publicKey)) Log("temporary public key failed");
  uint32_t encoded = 0;
  lib.asueKeyData[0] = 49;
  lib.asueKeyData[1] = 0x04;
  ecc_encode_public_key(&publicKey, 48, &encoded, lib.asueKeyData + 2);
  ecc_free_public_key(&publicKey);
  if (WAPIProtocolGenerateChallenge(lib.asueChallenge) != 0 || WAPIProtocolGenerateChallenge(lib.asueChallenge + 16) != 0)
    return 0;

  auto& request = lib.lastRequest;
  if (!request) request = std::make_unique<WaiAccessAuthRequ>();
  std::memset(request.get(), 0, sizeof(*request));
  request->flag = active->flag & 0x01 ? active->flag : uint8_t(active->flag | 0x04);
  std::memcpy(request->authId, active->authId, 32);
  std::memcpy(request->asueChallenge, lib.asueChallenge, 32);
  request->asueKeyData.length = 49;
  std::memcpy(request->asueKeyData.data, lib.asueKeyData + 1, 49);
  request->aeIdentity = lib.aeIdentity;
  request->asueCertificate = lib.userCertificate;
  request->ecdh = active->ecdh;
  if (request->flag & 0x08) {
    // The ASU this station trusts: the identity of the AS certificate.
    request->asuList.type = 3;
    request->asuList.count = 1;
    build_certificate_identity(&lib.asCertificate, &request->asuList.identity[0]);
    request->asuList.length = uint16_t(3 + 4 + request->asuList.identity[0].length);
  }
  auto buffer = std::make_unique<uint8_t[]>(kWaiPackBuffer);
  uint16_t signedLength = PackAccessAuthRequSigned(request.get(), buffer.get(), kWaiPackBuffer);
  if (signedLength == kWaiFailed) return 0;
  uint8_t signature[48];
  if (lib.userKey.length != 24 || !WAISignData(buffer.get(), signedLength, &lib.userKey, signature)) return 0;
  _WAPIPROTOCOL_CERT_STRING value{};
  value.length = 48;
  std::memcpy(value.data, signature, 48);
  if (build_signature_attribute(&lib.userCertificate, &value, &request->signature) != 0) return 0;
  uint16_t messageLength = PackAccessAuthRequ(request.get(), buffer.get(), kWaiPackBuffer);
  if (messageLength == kWaiFailed) return 0;
  if (!SendToAe(buffer.get(), messageLength))
    return Fail(errorSendAccessAuthRequ, "ProcessWAPIProtocolAuthActive(): errorSendAccessAuthRequ!");
  Notify(notifySendAccessAuthRequ, "ProcessWAPIProtocolAuthActive(): notifySendAccessAuthRequ!");
  StartResendAccessAuthRequ();
  SetWaiState(WAI_STATE_WAIT_ACCESS_AUTH_RESP);
  Notify(notifyWaitingAccessAuthResp, "ProcessWAPIProtocolAuthActive(): notifyWaitingAccessAuthResp!");
  return 0;
}

uint32_t ProcessWAPIProtocolAccessAuthResp(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (lib.WAIState != WAI_STATE_WAIT_ACCESS_AUTH_RESP || !lib.lastRequest) return 0;
  auto response = std::make_unique<WaiAccessAuthResp>();
  if (length < 14 || UnpackAccessAuthResp(response.get(), frame + 14, uint16_t(length - 14)) == kWaiFailed)
    return Fail(errorUnPackAccessAuthResp, "ProcessWAPIProtocolAccessAuthResp(): errorUnPackAccessAuthResp");
  Notify(notifyReceiveAccessAuthResp, "ProcessWAPIProtocolAccessAuthResp(): notifyReceiveAccessAuthResp!");
  KillResendTimer(lib.resendAccessAuthRequ, false);
  const WaiAccessAuthRequ& request = *lib.lastRequest;
  if (!SameIdentity(response->aeIdentity, lib.aeIdentity))
    return Fail(errorSTAaeIdentityMisMatch, "ProcessWAPIProtocolAccessAuthResp(): errorSTAaeIdentityMisMatch!");
  _WAPIPROTOCOL_IDENTITY own{};
  if (build_certificate_identity(&lib.userCertificate, &own) != 0) Log("own identity not derived");
  if (!OwnIdentityMatches(own, response->asueIdentity))
    return Fail(errorSTAasueIdentityMisMatch, "ProcessWAPIProtocolAccessAuthResp(): errorSTAasueIdentityMisMatch!");
  if ((response->flag ^ request.flag) & 0x01)
    return Fail(errorFLAGRefreshBKMisMatch, "ProcessWAPIProtocolAccessAuthResp(): errorFLAGRefreshBKMisMatch! ");
  if ((response->flag ^ request.flag) & 0x02)
    return Fail(errorFLAGPreAuthMisMatch, "ProcessWAPIProtocolAccessAuthResp(): errorFLAGPreAuthMisMatch!");
  if (std::memcmp(response->asueChallenge, lib.asueChallenge, 32) != 0)
    return Fail(errorASUEChallengeMisMatch, "ProcessWAPIProtocolAccessAuthResp(): errorASUEChallengeMisMatch!");
  if (response->asueKeyData.length != lib.asueKeyData[0] ||
      std::memcmp(response->asueKeyData.data, lib.asueKeyData + 1, lib.asueKeyData[0]) != 0)
    return Fail(errorASUEKeyDataMisMatch, "ProcessWAPIProtocolAccessAuthResp(): errorASUEKeyDataMisMatch!");

  // The AE signature covers the body up to its own attribute, which ends
  // the message: the attribute's length field says where that is. A length
  // the frame cannot hold signs nothing.
  _WAPIPROTOCOL_CERT_STRING aeKey{};
  if (get_certificate_public_key(&lib.aeCertificate, &aeKey) != 0) Log("AE public key not taken");
  const uint32_t attributeLength = kSignatureAttributeHead + uint32_t(response->aeSignature.length);
  if (uint32_t(length) < kBody + attributeLength ||
      !WAIVerifySignature(frame + kBody, uint16_t(length - kBody - attributeLength), &response->aeSignature.value,
                          &aeKey))
    return Fail(errorVerifyAESignFailure, "ProcessWAPIProtocolAccessAuthResp(): errorVerifyAESignFailure!");
  if (response->accessResult != 0) {
    if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
    return Fail(errorVerifyAccessResultFailure, "ProcessWAPIProtocolAccessAuthResp(): errorVerifyAccessResultFailure!");
  }
  // A base-key rekeying asks the ASU nothing (FLAG bit 2 clear in the
  // request), so its response carries no verdict. The AE is then proven by
  // the next authentication identifier its AuthActive carried and by its
  // signature, which counts only with the certificate the ASU vouched for in
  // the certificate phase that gave that identifier: a rekeying names no new
  // certificate, and none before any such phase.
  if (!(request.flag & 0x04) && !(response->flag & 0x08)) {
    if (!lib.aeVouched || !SameCertificate(lib.aeCertificate, lib.vouchedAeCertificate)) {
      if (WAPIAPIDisAssociate() != 0) Log("disassociate failed");
      return Fail(errorVerifyAECertificateAuthResult,
                  "ProcessWAPIProtocolAccessAuthResp(): errorVerifyAECertificateAuthResult!");
    }
  } else if (uint32_t r = CheckVerdict(*response)) {
    return r == kVerdictRejectedUser ? 0 : r;
  }
  // The AE has moved on from any base key kept before: one that cannot be
  // derived now leaves none to negotiate on.
  lib.certificateBk = false;
  if (!DeriveCertBk(lib.tempKey, &response->aeKeyData.length, response->aeChallenge, lib.asueChallenge,
                    lib.keys.bk, lib.nextAuthId))
    return Fail(errorDeriveBKFailure, "ProcessWAPIProtocolAccessAuthResp(): errorDeriveBKFailure!");
  lib.certificateBk = true;
  SetWaiState(WAI_STATE_WAIT_SESS_NEG_REQU);
  Notify(notifyWaitingSessNegRequ, "ProcessWAPIProtocolAccessAuthResp(): notifyWaitingSessNegRequ!");
  return 0;
}

}  // namespace pellam
