// What the start-up apply and the Config page's APPLY send alike: the
// records built from the same settings and the one rule each of them
// follows, so that the driver holds the same configuration after a restart
// as after APPLY.
#pragma once

#include <cstring>

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/ApDriverRequests.h"
#include "softap/ApOids.h"

namespace belvane {

// Every set of the apply sequences is made with 3 attempts.
constexpr LONG kApApplyAttempts = 3;

void SendApU32(DWORD oid, DWORD value);
// Queries a 32-bit value and sends the new one only when it differs (or
// when the query fails: there is nothing to compare with).
void SendApU32IfChanged(DWORD oid, DWORD value);

template <class T>
void SendApRecordIfChanged(DWORD oid, const T& record, const T& before) {
  if (std::memcmp(&record, &before, sizeof record) == 0) return;
  DWORD returned = 0;
  SetApOidWithRetry(oid, &record, sizeof record, &returned, kApApplyAttempts);
}

// The encryption the driver is given for an authentication mode: the
// stored value mapped (0, 4, 6, 8 stay, the rest is 1); open and shared
// key never carry a WPA cipher, and every WPA mode (8 included) gets TKIP
// when no WPA cipher was chosen.
int ApEffectiveEncryption(int authMode, long encryption);

// A stored threshold the driver can use, and the soft-AP's default in
// place of any other number (the station utility's FragThresh "0" among
// them): whatever the registry holds or refused, the driver is never sent
// a threshold no frame can keep to.
struct ApThreshold {
  const char* name;
  long low, high, fallback;
};
inline constexpr ApThreshold kApFragThreshold{"FragThresh", 256, 2346, 2346};
inline constexpr ApThreshold kApRtsThreshold{"RtsThresh", 0, 2347, 2347};
inline bool ApThresholdUsable(const ApThreshold& t, long value) { return value >= t.low && value <= t.high; }
inline long ApUsableThreshold(const ApThreshold& t, long value) {
  return ApThresholdUsable(t, value) ? value : t.fallback;
}

// The B/G protection the driver is given: the stored choice in the
// 2.4 GHz modes that carry CCK and OFDM stations side by side (0, 3 and
// 9, 802.11n in 2.4 GHz, where the Config page offers the choice), 0 in
// every other mode. Both applies follow it, so a restart keeps what APPLY
// set.
DWORD ApBgProtection(int mode, long stored);

// Transmit-power percent of a TXPower index (0 to 4; others 100).
DWORD ApTxPowerPercent(long index);
// The desired-rates list (8 bytes, 500 kbit/s units) of a wireless mode and
// TransRate index.
void FillApRates(int mode, long index, BYTE rates[8]);

// The stored 802.11n word as the driver's record: PHY mode bits 0-3, MCS
// 4-10, 40 MHz bit 11, short guard interval 12, STBC 13, transmit mode
// 14-15, HT mode 16, extension channel 17-18. The 40 MHz byte is the
// bandwidth the user chose (bit 11) in both applies.
_AP_TRANSMIT_SETTING_DATA ApTransmitSettingFromWord(DWORD word);

// The pre-shared key (64 hexadecimal digits as the key itself, else the
// passphrase run over the SSID) as the 71-byte add-key request. FALSE, and
// nothing sent, for 64 characters that are not all hexadecimal digits.
BOOL SendApWpaKey(const CString& psk, const CString& ssid);
// Adds each key of 10 or 26 hexadecimal digits (the default one marked as
// transmit key) and removes every other slot. Returns the numbers ("2, 4")
// of the non-empty keys the driver could not be given. Only the slots of
// `slots` (bit 0 key 1) are sent.
CString SendApWepKeys(const CString keys[4], int defaultIndex, unsigned slots = 0xF);
// The SSID request (at most 32 bytes of the text).
void SendApSsid(const CString& ssid);
// The WDS record of the class key's WdsEnable and WdsList: peers only while
// WDS is enabled and no WPA cipher runs; the link key of the pre-shared-key
// modes comes from the passphrase over the fixed salt.
_AP_WDS_DATA ApWdsRecord(HKEY classKey, int authMode, int encryption, const CString& passphrase);
// The WDS link key of the pre-shared-key modes: the passphrase run over the
// fixed salt "Mubedo" that every peer uses in place of an SSID.
void ApWdsLinkKey(const CString& passphrase, BYTE key[32]);

// True when the first `count` characters are hexadecimal digits.
bool IsApHexText(const char* text, size_t count);

}  // namespace belvane
