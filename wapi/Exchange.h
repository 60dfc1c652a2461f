// The station side of the WAI infrastructure exchange: the dispatcher of the
// infrastructure receive thread, the certificate-phase handlers, the key
// negotiation handlers and the shared helpers they use. Handlers take the
// whole Ethernet frame (the message body starts 26 bytes into it) and
// return 0 or the error code they reported.
#pragma once

#include <cstdint>

#include "wapi/Library.h"

namespace pellam {

uint32_t DispatchWAIInfrastructure(const uint8_t* frame, uint16_t length);
uint32_t ProcessWAPIProtocolAuthActive(const uint8_t* frame, uint16_t length);
uint32_t ProcessWAPIProtocolAccessAuthResp(const uint8_t* frame, uint16_t length);
uint32_t ProcessWAPIProtocolSessNegRequ(const uint8_t* frame, uint16_t length);
uint32_t ProcessWAPIProtocolSessNegAck(const uint8_t* frame, uint16_t length);
uint32_t ProcessWAPIProtocolGroupKeyNotice(const uint8_t* frame, uint16_t length);

// Whether a handler's result ends the ad hoc thread that dispatched it: a
// refusal does, a frame that does not unpack is only dropped (the exchange
// keeps its state). The infrastructure receive thread ends on every refusal
// of its access point's own messages.
bool EndsAdhocThread(uint32_t result);

// 0, or -1 when no GUID can be made (out left as it was).
int32_t WAPIProtocolGenerateChallenge(uint8_t out[16]);

// An Ethernet frame to `destination` from the own address around a packed
// WAI message; its length, or 0 when it would not fit a frame.
uint16_t BuildFrame(const uint8_t destination[6], const uint8_t* message, uint16_t messageLength,
                    uint8_t frame[kWaiFrameMax]);

// Whether a frame from an unknown source is heard at all: only a message
// that opens an exchange, while none is in progress (or, while a new AE is
// unproven, from the AE it replaced).
bool MayRepointAccessPoint(const uint8_t* frame, uint16_t length);
// A whole message of the infrastructure receive thread, to the handler its
// sender may reach; the handler's result, which only the AE's own refusals
// make nonzero.
uint32_t DispatchWAIReceived(const uint8_t* frame, uint16_t length);
// The resend timer of an unproven AE's AccessAuthRequ gave up: that exchange
// is abandoned without a report, and the receive thread returns the station
// to the AE it replaced before it handles the next message.
void AbandonUnprovenExchange();
// A whole message from an address other than the AE's. Its sender becomes
// the AE (a roam: notification 40, then the handler's reports) only when
// the message passes its handler's checks and starts an exchange; else it is
// dropped without a report. After an AuthActive the new AE is unproven until
// its AccessAuthResp verifies. Always 0: no sender but the AE ends the thread.
uint32_t DispatchWAIFromNewAddress(const uint8_t* frame, uint16_t length);

// Reports `code` with `text` and returns it: the handlers' way out.
uint32_t Fail(uint32_t code, const char* text);

// Shared by the infrastructure and ad hoc key handlers.
void ComputeBkid(const uint8_t bk[16], const uint8_t addid[12], uint8_t bkid[16]);
// The received MIC covers the body (26 bytes into the frame) without the MIC.
bool MicValid(const uint8_t* frame, uint16_t length, const uint8_t mak[16], const uint8_t mic[20]);
void ComputeMic(const uint8_t* part, uint16_t partLength, const uint8_t mak[16], uint8_t mic[20]);
// Hands a key to the driver; a refusal is remembered in keyInstallFailed.
void InstallKey(uint32_t kind, uint32_t step, uint8_t keyId, const uint8_t first[6], const uint8_t second[6],
                const uint8_t enc[16], const uint8_t integrity[16], const uint8_t* serial);
void FillWie(_WAPIPROTOCOL_WIE* wie, uint32_t akm, uint8_t length);
// The USK expansion over ADDID || first || second challenge: UEK, UCK, MAK,
// KEK and the next AE challenge.
void DeriveUsk(const uint8_t bk[16], const uint8_t addid[12], const uint8_t first[32], const uint8_t second[32],
               KeySet* keys);
// MEK and MCK from the set's NMK.
void DeriveMsk(KeySet* keys);
// The NMK of a GroupKeyNotify whose MIC verified, and its multicast keys;
// false when the key data is not the 16-byte NMK.
bool TakeGroupKey(const WaiGroupKeyNotify& notify, KeySet* keys);
// The GroupKeyResp that answers `notify`, with its MIC under `mak`; its
// length or kWaiFailed.
uint16_t PackGroupKeyAnswer(const WaiGroupKeyNotify& notify, const uint8_t mak[16], uint8_t* buffer, uint16_t size);
// The part of a GroupKeyNotify's handling both sides share: unpack it, report
// its receipt, check its MIC, take its NMK and pack the GroupKeyResp into
// `answer` (`*answerLength`, kWaiFailed when it does not fit). 0, or the error
// already reported. `where` names the handler in the reports; `mark` ends the
// receipt's text.
uint32_t ReceiveGroupKeyNotify(const uint8_t* frame, uint16_t length, const char* where, const char* mark,
                               KeySet* keys, WaiGroupKeyNotify* notify, uint8_t* answer, uint16_t size,
                               uint16_t* answerLength);
// The base key of a pre-shared-key negotiation from the configured key:
// 0 with `bk` written, or errorDeriveBKFailure reported under `where` (no
// negotiation may run on a base key of an earlier configuration).
uint32_t TakePskBk(const char* key, uint32_t kind, uint8_t bk[16], const char* where);
// The USKID rule for a rekeying request; false when refused. `first` is the
// flag of the side (infrastructure or ad hoc).
bool ApplyUskidRule(uint8_t uskid, uint32_t first);

// ---- Ad hoc.
uint32_t DispatchWAIAdhoc(const uint8_t* frame, uint16_t length);
uint32_t DispatchWAIAdhocInitiator(const uint8_t* frame, uint16_t length);
uint32_t ProcessWAPIProtocolSendSessNegRequAdhoc();
// The subtypes the ad hoc receive thread passes to the peer thread.
bool IsInitiatorMessage(uint8_t subtype);

}  // namespace pellam
