#include "wapi/WorkerThreads.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "wapi/Exchange.h"
#include "wapi/ProtocolDriver.h"

namespace pellam {

namespace {

constexpr DWORD kReceiveStopWaitMs = 100;
DWORD g_sendThreadId = 0;

void ClearAssociationCounters() {
  for (auto& c : Lib().associationCounters) c = 0;
}

void StopSlot(ThreadSlot& slot, DWORD waitMs) {
  if (!slot.thread) return;
  slot.stop = 1;
  if (slot.stopEvent) SetEvent(slot.stopEvent);
  if (GetThreadId(slot.thread) != GetCurrentThreadId()) {
    // Cooperative: the stop event ends a blocked read at once, and a thread
    // in a handler ends when the handler returns; it is waited for, so it
    // can no longer touch the library's state once the slot is empty.
    if (WaitForSingleObject(slot.thread, waitMs) != WAIT_OBJECT_0) WaitForSingleObject(slot.thread, INFINITE);
  }
  CloseHandle(slot.thread);
  slot.thread = nullptr;
  if (slot.stopEvent) {
    CloseHandle(slot.stopEvent);
    slot.stopEvent = nullptr;
  }
}

bool CreateSlotThread(ThreadSlot& slot, LPTHREAD_START_ROUTINE start) {
  slot.stop = 0;
  slot.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  slot.thread = CreateThread(nullptr, 0, start, nullptr, 0, &id);
  return slot.thread != nullptr;
}

DWORD WINAPI WAPIProtocolReceive88B4PacketThread(LPVOID) {
  Library& lib = Lib();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  _WAPIPROTOCOL_PACKET* packet = WAPIProtocolAllocateSendPacket();
  if (!packet) return 0;
  WAPIProtocolSetPacketBuffer(packet, lib.WAIReceiveBuffer.get(), kWaiFrameMax);
  auto reassembly = std::make_unique<WAIReassembly>();
  std::memset(reassembly.get(), 0, sizeof(*reassembly));
  while (!lib.infraReceive.stop) {
    uint32_t length = 0;
    if (!WAPIProtocolReceivePacket(lib.device, packet, 1, &length, lib.infraReceive.stopEvent)) break;
    if (lib.infraReceive.stop) break;
    uint16_t n = uint16_t(length > kWaiFrameMax ? kWaiFrameMax : length);
    if (!Is88B4Packet(lib.WAIReceiveBuffer.get(), n, lib.ownMac, &lib.tracking)) continue;
    if (!ReassembleWAIMessage(reassembly.get(), lib.WAIReceiveBuffer.get(), n)) continue;
    // Only the access point's own messages give a result (a refused one from
    // anyone else is dropped): each of its refusals ends the thread, a
    // message that does not unpack as well.
    uint32_t result = DispatchWAIReceived(reassembly->buffer, uint16_t(reassembly->length));
    if (result != 0) {
      SetWaiState(WAI_STATE_IDLE);
      ClearAssociationCounters();
      lib.infraReceive.stop = 1;
      break;
    }
  }
  WAPIProtocolFreePacket(packet);
  return 0;
}

struct ResendRule {
  UINT message;
  FrameSlot Library::*slot;
  uint32_t okCode;
  const char* okText;
  uint32_t okCode2;  // 0: none
  const char* okText2;
  uint32_t failCode;
  const char* failText;
  ResendTimer Library::*timer;
};

const ResendRule kResendRules[] = {
    {WM_WAI_RESEND_ACCESSAUTHREQU, &Library::ResendFrame, notifyReSendAccessAuthRequ, "notifyReSendAccessAuthRequ!",
     notifyWaitingAccessAuthResp, "notifyWaitingAccessAuthResp... !", errorSendAccessAuthRequ,
     "errorSendAccessAuthRequ!", &Library::resendAccessAuthRequ},
    {WM_WAI_RESEND_SESSNEGRESP, &Library::ResendFrame, notifyReSendSessNegResp, "notifyReSendSessNegResp!",
     notifyWaitingSessNegAck, "notifyWaitingSessNegAck!", errorSendSessionNegResp, "errorSendSessionNegResp!",
     &Library::resendSessNegResp},
    {WM_WAI_RESEND_SESSNEGACK, &Library::AdhocRequestFrame, notifyReSendSessNegAck, "notifyReSendSessNegAck!",
     notifyWaitingGroupKeyResp, "notifyWaitingGroupKeyResp... !", errorSendSessionNegAck, "errorSendSessionNegAck!",
     &Library::resendSessNegAckGroup},
    {WM_WAI_RESEND_GROUPKEYNOTIFY, &Library::AdhocGroupNotifyFrame, notifyReSendGroupKeyNotify,
     "notifyReSendGroupKeyNotify!", notifyWaitingGroupKeyResp, "notifyWaitingGroupKeyResp... !",
     errorSendGroupKeyNotify, "errorSendGroupKeyNotify!", &Library::resendSessNegAckGroup},
    {WM_WAI_RESEND_SESSNEGREQU, &Library::AdhocRequestFrame, notifyReSendSessNegRequ, "notifyReSendSessNegRequ!",
     notifyWaitingSessNegResp, "notifyWaitingSessNegResp... !", errorSendSessionNegRequ, "errorSendSessionNegRequ!",
     &Library::resendSessNegRequ},
    {WM_WAI_SEND_GROUPKEYRESP, &Library::AdhocGroupRespFrame, notifySendGroupKeyResp, "notifySendGroupKeyResp!", 0,
     nullptr, errorSendGroupKeyResp, "errorSendGroupKeyResp!", &Library::resendGroupKeyResp},
};

void Resend(UINT message) {
  Library& lib = Lib();
  const ResendRule* rule = nullptr;
  for (const auto& r : kResendRules)
    if (r.message == message) rule = &r;
  if (!rule) return;
  // The slot's own frame and length are sent, copied under the send lock.
  uint8_t frame[kWaiFrameMax];
  FrameSlot& slot = lib.*(rule->slot);
  EnterCriticalSection(&lib.sendLock);
  uint16_t n = slot.length;
  std::memcpy(frame, slot.frame, n);
  LeaveCriticalSection(&lib.sendLock);
  int ok = n != 0 && WAPIProtocolSend88B4Packet(frame, n);
  static const char kPrefix[] = "WAPIProtocolSend88B4PacketMsgProcessThread(): ";
  char text[160];
  if (ok) {
    std::snprintf(text, sizeof(text), "%s%s", kPrefix, rule->okText);
    Notify(rule->okCode, text);
    if (rule->okCode2) {
      std::snprintf(text, sizeof(text), "%s%s", kPrefix, rule->okText2);
      Notify(rule->okCode2, text);
    }
  } else {
    std::snprintf(text, sizeof(text), "%s%s", kPrefix, rule->failText);
    ReportError(rule->failCode, text);
    KillResendTimer(lib.*(rule->timer), false);
  }
}

DWORD WINAPI WAPIProtocolSend88B4PacketMsgProcessThread(LPVOID ready) {
  Library& lib = Lib();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  MSG msg;
  PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue exists from here on
  SetEvent(static_cast<HANDLE>(ready));
  HANDLE sendEvent = lib.events[1];
  while (!lib.send.stop) {
    // A message may be posted just after the event was set: wake on either.
    DWORD r = MsgWaitForMultipleObjects(1, &sendEvent, FALSE, INFINITE, QS_POSTMESSAGE);
    if (r == WAIT_FAILED) continue;
    ResetEvent(sendEvent);
    while (!lib.send.stop && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_WAI_QUIT) {
        lib.send.stop = 1;
        break;
      }
      Resend(msg.message);
    }
  }
  return 0;
}

void PostToSendThread(UINT message, WPARAM length) {
  SetEvent(Lib().events[1]);
  PostThreadMessageA(g_sendThreadId, message, length, 0);
}

// Steps 3 to 5 of a tick; true when the timer gave up (and was killed).
bool Count(ResendTimer& timer, ResendTimer& idHolder, uint32_t limit, UINT message, uint16_t length,
           uint32_t timeoutCode, const char* timeoutText) {
  if (timer.resends >= kMaxResends) {
    if (timeoutCode) ReportError(timeoutCode, timeoutText);
    KillResendTimer(idHolder, false);
    timer.resends = 0;
    return true;
  }
  if (timer.ticks > limit) {
    PostToSendThread(message, length);
    timer.ticks = 0;
    ++timer.resends;
    return false;
  }
  ++timer.ticks;
  return false;
}

// The two infrastructure timers: act only in their state, and stop at
// once when the user cancelled.
void InfrastructureTick(ResendTimer& timer, uint32_t state, uint32_t limit, UINT message, uint32_t timeoutCode,
                        const char* timeoutText) {
  Library& lib = Lib();
  if (lib.WAIState != state) return;
  if (lib.UserCancelFlag) {
    KillResendTimer(timer, true);
    lib.UserCancelFlag = 0;
    return;
  }
  Count(timer, timer, limit, message, lib.ResendFrame.length, timeoutCode, timeoutText);
}

void CALLBACK TimerProcResendAccessAuthRequ(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  Library& lib = Lib();
  // An AE that only its AuthActive named and that never answered is no
  // exchange the caller had: it is abandoned without a time-out report.
  if (lib.aeUnproven && lib.WAIState == WAI_STATE_WAIT_ACCESS_AUTH_RESP &&
      lib.resendAccessAuthRequ.resends >= kMaxResends) {
    KillResendTimer(lib.resendAccessAuthRequ, true);
    AbandonUnprovenExchange();
    return;
  }
  InfrastructureTick(lib.resendAccessAuthRequ, WAI_STATE_WAIT_ACCESS_AUTH_RESP, kAccessAuthRequTickLimit,
                     WM_WAI_RESEND_ACCESSAUTHREQU, errorTimeOutWaitAccessAuthResp,
                     "TimerProcResendAccessAuthRequ(): errorTimeOutWaitAccessAuthResp!");
}

void CALLBACK TimerProcResendSessNegResp(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  InfrastructureTick(Lib().resendSessNegResp, WAI_STATE_WAIT_SESS_NEG_ACK, kStepTickLimit, WM_WAI_RESEND_SESSNEGRESP,
                     errorTimeOutWaitSessNegAck, "TimerProcResendSessNegResp(): errorTimeOutWaitSessNegAck!");
}

void CALLBACK TimerProcResendSessNegAckGroup(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  Library& lib = Lib();
  if (lib.AdhocInitiatorState != ADHOC_STATE_WAIT_GROUP_KEY_RESP) return;
  static const char kText[] = "TimerProcResendSessNegAckGroup(): errorTimeOutGroupKeyResp!";
  bool gaveUp = Count(lib.resendSessNegAckGroup, lib.resendSessNegAckGroup, kStepTickLimit, WM_WAI_RESEND_SESSNEGACK,
                      lib.AdhocRequestFrame.length, errorTimeOutGroupKeyResp, kText);
  if (!gaveUp && lib.AdhocInitiatorState == ADHOC_STATE_WAIT_GROUP_KEY_RESP)
    gaveUp = Count(lib.resendGroupNotifyCounters, lib.resendSessNegAckGroup, kStepTickLimit,
                   WM_WAI_RESEND_GROUPKEYNOTIFY, lib.AdhocGroupNotifyFrame.length, errorTimeOutGroupKeyResp, kText);
  if (gaveUp) {
    // One timer stops for both of its messages: the other message's count
    // ran beside the one that gave up, and must not end the next
    // negotiation at its first tick.
    lib.resendSessNegAckGroup.resends = 0;
    lib.resendGroupNotifyCounters.resends = 0;
  }
}

void CALLBACK TimerProcResendGroupKeyResp(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  Library& lib = Lib();
  Count(lib.resendGroupKeyResp, lib.resendGroupKeyResp, kStepTickLimit, WM_WAI_SEND_GROUPKEYRESP,
        lib.AdhocGroupRespFrame.length, 0, nullptr);
}

// Resends the ad hoc initiator's SessNegRequ while no SessNegResp came.
void CALLBACK TimerProcResendSessNegRequ(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  Library& lib = Lib();
  if (lib.AdhocInitiatorState != ADHOC_STATE_WAIT_SESS_NEG_RESP) return;
  Count(lib.resendSessNegRequ, lib.resendSessNegRequ, kStepTickLimit, WM_WAI_RESEND_SESSNEGREQU,
        lib.AdhocRequestFrame.length, errorTimeOutWaitSessNegResp,
        "TimerProcResendSessNegRequ(): errorTimeOutWaitSessNegResp!");
}

void StartTimer(ResendTimer& timer, LPTIMECALLBACK proc) {
  KillResendTimer(timer, false);
  timer.id = timeSetEvent(100, 0, proc, 0, TIME_PERIODIC);
}


// Reports the driver's association news: the association status, then the
// response status; it has done its work once a response came for the
// adapter type the enumeration gives.
DWORD WINAPI WAPIProtocolGetAssociateProcThread(LPVOID) {
  Library& lib = Lib();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  if (!lib.sharedEvent) return 0;
  HANDLE waits[2] = {lib.sharedEvent, lib.watcher.stopEvent};
  static const char kPrefix[] = "WAPIProtocolGetAssociateProcThread:";
  char text[160];
  while (!lib.watcher.stop) {
    DWORD r = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (lib.watcher.stop || r != WAIT_OBJECT_0) break;
    uint8_t status = 0;
    if (WAPIProtocolQueryAssociateStatus(&status)) {
      std::snprintf(text, sizeof(text), "%s%d", kPrefix, status);
      Notify(notifyAssociateStatus, text);
      ResetEvent(lib.sharedEvent);
      lib.associationCounters[0] = 1;
    }
    status = 0;
    if (WAPIProtocolQueryAssociateRespStatus(&status)) {
      std::snprintf(text, sizeof(text), "%sWAPIProtocolQueryAssociateRespStatus%d", kPrefix, status);
      Notify(notifyAssociateRespStatus, text);
      ResetEvent(lib.sharedEvent);
      lib.associationCounters[1] = 1;
      ++lib.associationCounters[2];
      if (lib.selectedType == 1) break;
    }
  }
  return 0;
}

// Frames of the initiator's messages, handed from the ad hoc receive thread
// (the one reader of the device) to the peer thread.
std::mutex g_peerQueueMutex;
std::deque<std::vector<uint8_t>> g_peerQueue;
HANDLE g_peerQueueEvent = nullptr;

void ClearPeerQueue() {
  std::lock_guard<std::mutex> lock(g_peerQueueMutex);
  g_peerQueue.clear();
}

DWORD WINAPI WAPIProtocolReceive88B4PacketAdhocThread(LPVOID) {
  Library& lib = Lib();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  _WAPIPROTOCOL_PACKET* packet = WAPIProtocolAllocateSendPacket();
  if (!packet) return 0;
  auto buffer = std::make_unique<uint8_t[]>(kWaiFrameMax);
  WAPIProtocolSetPacketBuffer(packet, buffer.get(), kWaiFrameMax);
  auto reassembly = std::make_unique<WAIReassembly>();
  std::memset(reassembly.get(), 0, sizeof(*reassembly));
  // A refusal ends the responder: from then on it answers no one until the
  // station joins again. Reading goes on, for the negotiation the peer
  // thread runs as initiator is not the responder's to end.
  bool responding = true;
  while (!lib.adhocReceive.stop) {
    uint32_t length = 0;
    if (!WAPIProtocolReceivePacket(lib.device, packet, 1, &length, lib.adhocReceive.stopEvent)) break;
    if (lib.adhocReceive.stop) break;
    uint16_t n = uint16_t(length > kWaiFrameMax ? kWaiFrameMax : length);
    if (!Is88B4PacketAdhoc(buffer.get(), n, lib.ownMac)) continue;
    if (!ReassembleWAIMessage(reassembly.get(), buffer.get(), n)) continue;
    const uint8_t* message = reassembly->buffer;
    uint16_t messageLength = uint16_t(reassembly->length);
    // Each message goes to the thread of its role.
    if (IsInitiatorMessage(CheckWAIHeader(message, messageLength))) {
      {
        std::lock_guard<std::mutex> lock(g_peerQueueMutex);
        if (g_peerQueue.size() < 16) g_peerQueue.emplace_back(message, message + messageLength);
      }
      if (g_peerQueueEvent) SetEvent(g_peerQueueEvent);
      continue;
    }
    if (!responding) continue;
    if (EndsAdhocThread(DispatchWAIAdhoc(message, messageLength))) {
      SetWaiState(WAI_STATE_IDLE);
      responding = false;
    }
  }
  WAPIProtocolFreePacket(packet);
  return 0;
}


// One negotiation as initiator; false when the thread must end.
bool RunInitiator() {
  Library& lib = Lib();
  // What the reader handed over while no negotiation of ours ran answers
  // nothing we are about to send: outside its step it is dropped unread, and
  // it must not be taken for the answer to the new request.
  {
    std::lock_guard<std::mutex> lock(g_peerQueueMutex);
    g_peerQueue.clear();
    ResetEvent(g_peerQueueEvent);
  }
  if (ProcessWAPIProtocolSendSessNegRequAdhoc() != 0) return false;
  HANDLE waits[2] = {g_peerQueueEvent, lib.adhocPeer.stopEvent};
  while (!lib.adhocPeer.stop) {
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return false;
    for (;;) {
      std::vector<uint8_t> frame;
      {
        std::lock_guard<std::mutex> lock(g_peerQueueMutex);
        if (g_peerQueue.empty()) {
          ResetEvent(g_peerQueueEvent);
          break;
        }
        frame = std::move(g_peerQueue.front());
        g_peerQueue.pop_front();
      }
      if (EndsAdhocThread(DispatchWAIAdhocInitiator(frame.data(), uint16_t(frame.size())))) {
        SetAdhocInitiatorState(ADHOC_STATE_IDLE);
        return false;
      }
      if (lib.PeerGroupKeyInstalled && lib.OwnGroupKeyAcknowledged) {
        lib.PeerGroupKeyInstalled = 0;
        lib.OwnGroupKeyAcknowledged = 0;
        ResetEvent(lib.events[2]);
        if (lib.sharedEvent) ResetEvent(lib.sharedEvent);
        ResetEvent(lib.events[3]);
        return true;
      }
    }
  }
  return false;
}

DWORD WINAPI WAPIProtocolAdhocPeerThread(LPVOID) {
  Library& lib = Lib();
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  // Without the driver's event the wait still needs a handle in its place.
  HANDLE never = lib.sharedEvent ? nullptr : CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE waits[4] = {lib.events[2], lib.sharedEvent ? lib.sharedEvent : never, lib.events[3],
                     lib.adhocPeer.stopEvent};
  while (!lib.adhocPeer.stop) {
    DWORD r = WaitForMultipleObjects(4, waits, FALSE, INFINITE);
    if (lib.adhocPeer.stop || r == WAIT_OBJECT_0 + 3) break;
    if (r == WAIT_OBJECT_0) {
      // A peer sent us its request: the responder has noted its address.
      ResetEvent(lib.events[2]);
      continue;
    }
    if (r == WAIT_OBJECT_0 + 1) {
      uint8_t address[6] = {};
      int more = WAPIProtocolQueryAdhocPeer(address);
      ResetEvent(waits[1]);
      static const uint8_t kNone[6] = {};
      if (!more || std::memcmp(address, kNone, 6) == 0) continue;
      std::memcpy(lib.AdhocPeerAddress, address, 6);
    } else if (r == WAIT_OBJECT_0 + 2) {
      ResetEvent(lib.events[3]);
    } else {
      continue;
    }
    if (!RunInitiator()) break;
  }
  if (never) CloseHandle(never);
  return 0;
}
}  // namespace

void KillResendTimer(ResendTimer& timer, bool zero) {
  UINT id = timer.id.exchange(0);
  if (id) timeKillEvent(id);
  if (zero) {
    timer.resends = 0;
    timer.ticks = 0;
  }
}

void StartResendAccessAuthRequ() { StartTimer(Lib().resendAccessAuthRequ, TimerProcResendAccessAuthRequ); }
void StartResendSessNegResp() { StartTimer(Lib().resendSessNegResp, TimerProcResendSessNegResp); }
// Both counter sets go on from where the last negotiation of this network
// left them: a timer stopped by its answer keeps its counts, and only a new
// network or a time-out starts them again.
void StartResendSessNegAckGroup() { StartTimer(Lib().resendSessNegAckGroup, TimerProcResendSessNegAckGroup); }
void StartResendSessNegRequ() { StartTimer(Lib().resendSessNegRequ, TimerProcResendSessNegRequ); }
void StartResendGroupKeyResp() { StartTimer(Lib().resendGroupKeyResp, TimerProcResendGroupKeyResp); }

void KillAdhocTimers() {
  Library& lib = Lib();
  KillResendTimer(lib.resendSessNegAckGroup, true);
  KillResendTimer(lib.resendGroupNotifyCounters, true);
  KillResendTimer(lib.resendGroupKeyResp, true);
  KillResendTimer(lib.resendSessNegRequ, true);
}

void StopAdhocReceiveThread() { StopSlot(Lib().adhocReceive, 200); }
void StopAdhocPeerThread() { StopSlot(Lib().adhocPeer, 200); }
void StopAdhocThreads() {
  StopAdhocReceiveThread();
  StopAdhocPeerThread();
  // Both threads are gone: the hand-over queue goes with them.
  ClearPeerQueue();
  if (g_peerQueueEvent) CloseHandle(g_peerQueueEvent);
  g_peerQueueEvent = nullptr;
}

bool StartAdhocReceiveThread() {
  // The hand-over queue exists before the reader may fill it.
  if (!g_peerQueueEvent) g_peerQueueEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return g_peerQueueEvent && CreateSlotThread(Lib().adhocReceive, WAPIProtocolReceive88B4PacketAdhocThread);
}

bool StartAdhocPeerThread() { return CreateSlotThread(Lib().adhocPeer, WAPIProtocolAdhocPeerThread); }

void StopInfraReceiveThread() {
  Library& lib = Lib();
  if (lib.infraReceive.thread && lib.events[0]) SetEvent(lib.events[0]);
  StopSlot(lib.infraReceive, kReceiveStopWaitMs);
}

void StopSendThread() {
  Library& lib = Lib();
  if (!lib.send.thread) return;
  if (lib.events[1]) SetEvent(lib.events[1]);
  PostThreadMessageA(g_sendThreadId, WM_WAI_QUIT, 0, 0);
  StopSlot(lib.send, kReceiveStopWaitMs);
}

void StopWatcherThread() { StopSlot(Lib().watcher, kReceiveStopWaitMs); }

bool StartWatcherThread() { return CreateSlotThread(Lib().watcher, WAPIProtocolGetAssociateProcThread); }

bool StartInfraReceiveThread() { return CreateSlotThread(Lib().infraReceive, WAPIProtocolReceive88B4PacketThread); }

bool StartSendThread() {
  Library& lib = Lib();
  lib.send.stop = 0;
  if (lib.events[1]) ResetEvent(lib.events[1]);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  lib.send.thread = CreateThread(nullptr, 0, WAPIProtocolSend88B4PacketMsgProcessThread, ready, 0, &id);
  if (lib.send.thread) {
    g_sendThreadId = id;
    WaitForSingleObject(ready, INFINITE);
  }
  CloseHandle(ready);
  return lib.send.thread != nullptr;
}

int SendFromSlot(FrameSlot& slot, const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  if (length > kWaiFrameMax) return 0;
  EnterCriticalSection(&lib.sendLock);
  std::memcpy(slot.frame, frame, length);
  slot.length = length;
  LeaveCriticalSection(&lib.sendLock);
  return WAPIProtocolSend88B4Packet(frame, length);
}

void StopAllWorkers() {
  Library& lib = Lib();
  KillResendTimer(lib.resendAccessAuthRequ, false);
  KillResendTimer(lib.resendSessNegResp, false);
  StopInfraReceiveThread();
  StopWatcherThread();
  StopSendThread();
  KillAdhocTimers();
  StopAdhocThreads();
}

}  // namespace pellam
