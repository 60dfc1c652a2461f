// The workers that run WAI off the caller's thread: the receive threads,
// the send thread that resends the last message of a step, and the 100 ms
// resend timers. Stopping a thread is cooperative: its stop flag is set and
// its stop event wakes it from a blocked read.
#pragma once

#include <cstdint>

#include "platform/Win32.h"
#include "wapi/Library.h"

namespace pellam {

constexpr UINT WM_WAI_RESEND_ACCESSAUTHREQU = WM_USER + 100;
constexpr UINT WM_WAI_RESEND_SESSNEGRESP = WM_USER + 101;
constexpr UINT WM_WAI_RESEND_SESSNEGACK = WM_USER + 102;
constexpr UINT WM_WAI_RESEND_GROUPKEYNOTIFY = WM_USER + 103;
constexpr UINT WM_WAI_RESEND_SESSNEGREQU = WM_USER + 104;
constexpr UINT WM_WAI_SEND_GROUPKEYRESP = WM_USER + 105;
constexpr UINT WM_WAI_QUIT = WM_USER + 200;

constexpr uint32_t kAccessAuthRequTickLimit = 310;
constexpr uint32_t kStepTickLimit = 10;
constexpr uint32_t kMaxResends = 3;

// The stop sequence of a slot; a thread never waits for itself.
void StopInfraReceiveThread();
void StopSendThread();
void StopWatcherThread();
void StopAdhocReceiveThread();
void StopAdhocPeerThread();
void StopAdhocThreads();
// Creation; false when no thread could be made.
bool StartInfraReceiveThread();
bool StartSendThread();
bool StartAdhocReceiveThread();
bool StartAdhocPeerThread();
// The association watcher; the library itself never starts it, but stops
// it with the others.
bool StartWatcherThread();

void StartResendAccessAuthRequ();
void StartResendSessNegResp();
void StartResendSessNegAckGroup();
void StartResendGroupKeyResp();
// The initiator's SessNegRequ resend; the ad hoc exchange does not start
// it (its handler of the answer and a new configuration stop it).
void StartResendSessNegRequ();
// The three ad hoc timers, stopped with their counters zeroed.
void KillAdhocTimers();
// Stops the timer; `zero` also zeroes its counters.
void KillResendTimer(ResendTimer& timer, bool zero);

// Writes a frame into a slot and sends it, under the send lock.
int SendFromSlot(FrameSlot& slot, const uint8_t* frame, uint16_t length);

// Ends every worker (WAPIAPIUnInitialize).
void StopAllWorkers();

}  // namespace pellam
