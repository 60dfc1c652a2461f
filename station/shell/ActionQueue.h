// The action queue of the hidden window and what feeds it: every change of
// the adapter's connection (a scan, a connect with a full connect record, an
// associate by SSID or BSSID) goes through CHideDlg::AddAction, and
// CHideDlg::ActionExec drains the queue on the UI thread. The queue's
// entries are in ShellGlobals.h (g_ActionQueue); the hidden window's members
// are declared in HideDlg.h.
//
// Ownership: a connect record handed to AddAction belongs to the queue. The
// queue releases a record it replaces or drops, and the executor releases a
// record with every block it owns once the connect is done; the copy in
// g_pCurrentProfile is the queue's own and lives until the next connect or
// the hidden window's shutdown. Associate entries own their SSID or BSSID
// block (locked global memory) and the executor frees it after use.
#pragma once

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"
#include "station/device/StationProfile.h"
#include "station/device/WpsCredentials.h"

namespace corvina {

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct ActionQueueGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The shell's copy of the driver's configuration block: the last one profile
  // activation built from the adapter; sent by the executor for a record that
  // carries no adapter settings.
  DWORD g_ConfigurationBlock_[8] = {};
  // The WPS credential cycle: the next credential tried, and whether the last
  // WPS run ended with credentials.
  int g_WscCyclePosition_ = 0;
  int g_bWscDone_ = 0;
  // Set by the last connect to an open or shared-key WEP infrastructure
  // network: the associate actions then read the statistics again.
  int g_bWepStatisticsArmed_ = 0;
};
AFX_PROCESS_GLOBAL(ActionQueueGlobals, g_ConfigurationBlock)
AFX_PROCESS_GLOBAL(ActionQueueGlobals, g_WscCyclePosition)
AFX_PROCESS_GLOBAL(ActionQueueGlobals, g_bWscDone)
AFX_PROCESS_GLOBAL(ActionQueueGlobals, g_bWepStatisticsArmed)
#define g_ConfigurationBlock g_ConfigurationBlock_()
#define g_WscCyclePosition g_WscCyclePosition_()
#define g_bWscDone g_bWscDone_()
#define g_bWepStatisticsArmed g_bWepStatisticsArmed_()

// The driver's 12-byte transmit block (vendor OID 0xFF0C0028 / 0xFF8C0028).
#pragma pack(push, 1)
struct TRANSMIT_SETTING_BLOCK {
  DWORD PhyMode;
  BYTE TransmitNo;
  BYTE HtMode;
  BYTE Reserved1;  // kept as the driver reported it
  BYTE MCS;
  BYTE BW;
  BYTE STBC;
  BYTE ShortGI;
  BYTE Reserved2;  // kept as the driver reported it
};
#pragma pack(pop)
static_assert(sizeof(TRANSMIT_SETTING_BLOCK) == 12);

// Rebuilds the transmit block from the adapter's transmit setting word,
// keeping the two bytes the word does not carry.
void ApplyTransmitSetting(DWORD word, TRANSMIT_SETTING_BLOCK* block);

// The desired rates (500 kbit/s units, highest first) the executor sends for
// a record without adapter settings, by wireless mode.
void DesiredRatesForMode(int wirelessMode, DWORD transmitSetting, BYTE rates[8]);

// Sends the CCX2Control word to the driver (3 tries); unless sendUnchanged
// is 1 the bits 0x520 are cleared and 0xFA00 set first.
BOOL SetCcx2Control(int sendUnchanged, DWORD value);

// The record's authentication and cipher modes (the driver's numbering) of
// a WPS credential's authentication and encryption types.
int AuthModeOfWsc(ULONG type);
int CipherModeOfWsc(ULONG type);

// Appends a line to the debug file "C:\Corvina_test.txt" (line ends as
// "\r\n") when [Advance] OpenFile is "1". The line goes in whole or not at
// all; false when it could not be written (true when logging is off).
bool AppendDebugText(const char* text);

// Fills a zeroed record from credential `index` of WscCredentialTable.
// FALSE, with g_bWepKeyError set, when the credential carries a WEP key of
// a length no WEP key has (5 or 13 characters, or 10 or 26 hex digits).
BOOL BuildWpsConnectRecord(int index, _STATION_PROFILE* record);

// Connects with the WPS credential at the current credential index; 0 when
// WscCredentialTable is empty (or the credential was refused), else 1.
int QueueProfileConnect(int unused = 0);

}  // namespace corvina
