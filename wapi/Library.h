// The library-wide state of the protocol half: the chosen adapter and the
// driver handle, the events and buffers of the workers, the configuration
// copies, and the state of the exchange in progress with its key material.
// One instance per loaded library; everything starts zero or empty.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "wapi/ProtocolRecords.h"
#include "wapi/WaiCodec.h"

namespace pellam {

constexpr int kMaxBindings = 16;
constexpr char kProtocolServiceName[] = "PellamProtocol";

// A frame a handler sent, kept for the send thread to resend.
struct FrameSlot {
  uint8_t frame[kWaiFrameMax];
  uint16_t length;
};

struct ThreadSlot {
  HANDLE thread = nullptr;
  std::atomic<int> stop{0};
  // Set by the stop sequence so a thread blocked on a read wakes at once.
  HANDLE stopEvent = nullptr;
};

struct ResendTimer {
  std::atomic<UINT> id{0};
  std::atomic<uint32_t> resends{0};
  std::atomic<uint32_t> ticks{0};
};

// The key material of one side (the station's, or the ad hoc initiator's).
struct KeySet {
  uint8_t bk[16];
  uint8_t uek[16];
  uint8_t uck[16];
  uint8_t mak[16];
  uint8_t kek[16];
  uint8_t nmk[16];
  uint8_t mek[16];
  uint8_t mck[16];
};

struct Library {
  // ---- Adapter and driver.
  uint32_t adapterPresent = 0;
  std::atomic<IndicateProc> indicate{nullptr};
  HANDLE device = INVALID_HANDLE_VALUE;
  _WAPIPROTOCOL_QUERY_ADAPTERINFO bindings[kMaxBindings] = {};
  uint32_t bindingCount = 0;
  _WAPIPROTOCOL_QUERY_ADAPTERINFO valid[kMaxBindings] = {};
  uint32_t validType[kMaxBindings] = {};
  uint32_t validCount = 0;
  uint32_t selectedType = 0;
  uint8_t ownMac[6] = {};
  uint32_t wirelessMode = 3;
  std::unique_ptr<uint8_t[]> WAIReceiveBuffer;
  std::unique_ptr<uint8_t[]> WAISendBuffer;
  HANDLE sharedEvent = nullptr;
  // InfraReceiveStopEvent, SendEvent, AdhocPeerEvent, AdhocInitiateEvent, AdhocDoneEvent.
  HANDLE events[5] = {};
  CRITICAL_SECTION WAIStateLock = {};
  bool WAIStateLockReady = false;
  // Frame writes take turns on the one send buffer.
  CRITICAL_SECTION sendLock = {};
  bool sendLockReady = false;
  std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> apConfig;
  std::unique_ptr<_WAPIPROTOCOL_ADHOC_CONFIG> adhocConfig;
  struct {
    uint32_t ssidLength;
    uint8_t ssid[32];
    uint8_t bssid[6];
  } lastNetwork = {};

  // ---- Workers.
  ThreadSlot infraReceive, send, adhocReceive, adhocPeer, watcher;
  ResendTimer resendAccessAuthRequ, resendSessNegResp;
  std::atomic<uint32_t> UserCancelFlag{0};
  std::atomic<uint32_t> associationCounters[4] = {};

  // ---- The exchange in progress (station side).
  std::atomic<uint32_t> WAIState{WAI_STATE_IDLE};
  WaiPeerTracking tracking = {};
  // An AE taken on its AuthActive alone: the certificate phase has yet to
  // prove it. The AE it replaced, with that one's roaming flag, comes back
  // if it fails.
  std::atomic<bool> aeUnproven{false};
  // Its AccessAuthRequ went unanswered: set by the resend timer, acted on by
  // the receive thread, which alone re-points the station.
  std::atomic<bool> unprovenAbandoned{false};
  uint8_t provenAe[6] = {};
  int provenRoaming = 0;
  _WAPIPROTOCOL_CERTIFICATE userCertificate = {};
  _WAPIPROTOCOL_CERT_STRING userKey = {};
  _WAPIPROTOCOL_CERTIFICATE asCertificate = {};
  uint32_t UserCertificateIndex = 0;
  _WAPIPROTOCOL_CERTIFICATE aeCertificate = {};
  // The AE certificate of the last verdict that found both certificates
  // valid: a base-key rekeying, which asks the ASU nothing, counts only with
  // it.
  _WAPIPROTOCOL_CERTIFICATE vouchedAeCertificate = {};
  bool aeVouched = false;
  _WAPIPROTOCOL_IDENTITY aeIdentity = {};
  uint8_t nextAuthId[32] = {};
  uint8_t tempKey[24] = {};
  uint8_t asueKeyData[50] = {};  // length byte 49, 0x04, x, y
  uint8_t asueChallenge[32] = {};
  std::unique_ptr<WaiAccessAuthRequ> lastRequest;
  KeySet keys = {};
  // keys.bk came from a certificate phase (not from a pre-shared key of this
  // or an earlier configuration): only such a base key may be reused by a
  // certificate network's SessNegRequ.
  bool certificateBk = false;
  uint8_t nextAeChallenge[32] = {};
  uint8_t CurrentUskid = 0;
  uint32_t FirstUskNegotiation = 1;
  WaiSessNegRequ keptRequest = {};
  WaiSessNegResp keptResponse = {};
  FrameSlot ResendFrame = {};
  uint32_t keyInstallFailed = 0;

  // ---- Ad hoc.
  std::atomic<uint32_t> AdhocInitiatorState{0};
  uint8_t AdhocPeerAddress[6] = {};
  KeySet initiatorKeys = {};
  uint8_t initiatorChallenge[32] = {};
  WaiSessNegRequ sentRequest = {};
  WaiGroupKeyNotify sentNotify = {};
  uint32_t AdhocFirstUskNegotiation = 1;
  std::atomic<uint32_t> PeerGroupKeyInstalled{0};
  std::atomic<uint32_t> OwnGroupKeyAcknowledged{0};
  FrameSlot AdhocRequestFrame = {};
  FrameSlot AdhocGroupNotifyFrame = {};
  FrameSlot AdhocGroupRespFrame = {};
  ResendTimer resendSessNegAckGroup;  // its id and the SessNegAck counters
  ResendTimer resendGroupNotifyCounters;
  ResendTimer resendGroupKeyResp;
  ResendTimer resendSessNegRequ;
};

Library& Lib();

// The caller's callback, when one is registered; never under a lock.
void Indicate(uint32_t kind, uint32_t code, const char* text);
void Notify(uint32_t code, const char* text);
void ReportError(uint32_t code, const char* text);

struct HeldReport {
  uint32_t kind;
  uint32_t code;
  std::string text;
};

// While one lives, the reports of the thread that made it are kept back
// from the caller's callback (the log still has them at once): a message
// from an unknown sender is reported only once it has been taken, and
// otherwise not at all.
class ReportHold {
 public:
  ReportHold();
  ~ReportHold();
  ReportHold(const ReportHold&) = delete;
  ReportHold& operator=(const ReportHold&) = delete;
  // Ends the hold; what it kept, in order.
  std::vector<HeldReport> Release();

 private:
  std::vector<HeldReport> held_;
  std::vector<HeldReport>* outer_;
  bool active_ = true;
};
// Hands kept reports to the caller's callback.
void IndicateHeld(const std::vector<HeldReport>& reports);

void SetWaiState(uint32_t state);
// Writes AdhocInitiatorState under WAIStateLock.
void SetAdhocInitiatorState(uint32_t state);

}  // namespace pellam

// The data export, defined with the life-cycle exports.
extern "C" pellam::_WAPIPROTOCOL_QUERY_ADAPTERINFO WAPIAdapterInfo;
