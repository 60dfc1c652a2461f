// The 802.11n aggregation formats both utilities share: the eight HT
// setting bytes, their packing into the BACapability registry word, the
// block-ack session request and the MAC text parser of its dialogs.
#pragma once

#include <cstddef>

#include "platform/Afx.h"
#include "platform/Win32.h"

namespace corvina {

// The eight HT setting bytes: window sizes, MPDU aggregation (1 on, 2 off),
// density, A-MSDU (1 on), A-MSDU size (0 3839, 1 7935), SM power save,
// block-ack mode (1 automatic).
struct _HT_SETTING {
  BYTE FirstWindowSize;
  BYTE SecondWindowSize;
  BYTE MpduAggregation;
  BYTE MpduDensity;
  BYTE Amsdu;
  BYTE AmsduSize;
  BYTE SmPowerSave;
  BYTE BlockAckMode;
};
static_assert(sizeof(_HT_SETTING) == 8);

// BACapability: bits 0-7 byte 0, 8-15 byte 1, 16 byte 7, 17-18 byte 2,
// 19-21 byte 3, 22 byte 4, 23 byte 5, 24-25 byte 6, 26-31 zero.
DWORD PackBaCapability(const _HT_SETTING& s);
_HT_SETTING UnpackBaCapability(DWORD word);

// The page values to the record: MPDU aggregation 1 on / 2 off, density
// from its text, SM power-save choice 0 (enabled) 3, 1 (static) 0, 2
// (dynamic) 1; block-ack mode 1 automatic. Returns `out`.
_HT_SETTING* ControlsToHtSetting(_HT_SETTING* out, int secondWindow, int firstWindow, BOOL aggregation,
                                 int blockAckMode, const CString& density, BOOL amsdu, int amsduSize, int smChoice);
// The record to the page values; an A-MSDU byte other than 1 turns A-MSDU
// off and keeps the size choice.
void HtSettingToControls(const _HT_SETTING& in, int* secondWindow, int* firstWindow, BOOL* aggregation,
                         int* blockAckMode, CString* density, BOOL* amsdu, int* amsduSize, int* smChoice);
// 1 when the driver reports the medium connected; a query the driver does
// not answer counts as not connected.
int IsMediaConnected();

#pragma pack(push, 1)
struct _BA_SESSION_REQUEST {
  BYTE Recipient;      // 0 originator, 1 recipient
  BYTE PeerMac[6];
  BYTE Tid;
  BYTE WindowSize;
  BYTE Reserved1;
  WORD Reserved2;
  BYTE AllSessions;    // delete: every session with the peer
  BYTE Reserved3;
};
#pragma pack(pop)
static_assert(sizeof(_BA_SESSION_REQUEST) == 14);
static_assert(offsetof(_BA_SESSION_REQUEST, AllSessions) == 12);

// The block-ack table's layout: 32 originator entries, 32 recipient
// entries of 48 bytes, then the two counts.
constexpr size_t kBaTableSize = 3076;
constexpr size_t kBaEntrySize = 48;
constexpr size_t kBaOriginatorCountOffset = 3072;
constexpr size_t kBaRecipientCountOffset = 3073;

// One block-ack table entry; it is in use when its TID bitmap is not zero.
#pragma pack(push, 1)
struct _BA_TABLE_ENTRY {
  BYTE PeerMac[6];
  BYTE TidBitmap;       // bit i: a session on TID i
  BYTE Reserved;
  BYTE WindowSize[8];   // per TID
  DWORD TidValue[8];    // per TID; the page does not show them
};
#pragma pack(pop)
static_assert(sizeof(_BA_TABLE_ENTRY) == kBaEntrySize);
static_assert(offsetof(_BA_TABLE_ENTRY, WindowSize) == 8);

// The driver's answer to OID_KX_AVAILABLE_BSSIDS: the peers a block-ack
// session can be added with. At most 32 entries are read, whatever the
// count says.
#pragma pack(push, 1)
struct _AVAILABLE_BSSID_ENTRY {
  BYTE MacAddress[6];
  BYTE Reserved[4];
};
struct _AVAILABLE_BSSID_TABLE {
  DWORD Count;
  _AVAILABLE_BSSID_ENTRY Entry[32];
};
#pragma pack(pop)
static_assert(sizeof(_AVAILABLE_BSSID_TABLE) == 324);

// Removes every '-' and turns the first 12 hexadecimal digits into six
// bytes (zero when the text is shorter).
void MacTextToBytes(const char* text, BYTE out[6]);
// Six bytes as the pages show a MAC address: "00-0C-43-12-34-56".
CString MacText(const BYTE* mac);

}  // namespace corvina
