/*
 * Turns the soft-AP's settings into the numbers and records its driver takes, and sends them. Some
 * functions only pick the value that fits a mode; the Send functions wrap values in a request and
 * pass it to SetApOidWithRetry with the shared attempt count. They do not report whether the
 * driver accepted a set, since a refused one can still be re-sent from the queue. ApWdsRecord only
 * builds its record and leaves the sending to the caller.
 */
#include "softap/ApRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "softap/ApDriverRequests.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "station/device/OsHelpers.h"
#include "station/device/Sha1.h"

namespace belvane {

void SendApU32(DWORD oid, DWORD value) {
  DWORD returned = 0;
  SetApOidWithRetry(oid, &value, sizeof value, &returned, kApApplyAttempts);
}

void SendApU32IfChanged(DWORD oid, DWORD value) {
  DWORD current = 0;
  DWORD returned = 0;
  if (QueryApOid(oid, &current, sizeof current, &returned) && current == value) return;
  SendApU32(oid, value);
}

// Example: mode 0 with a stored 6 gives 1, mode 4 with a stored 1 gives 4, and mode 4 with 8 keeps
// 8. Modes outside both groups, such as 2 and 5, keep the mapped value.
int ApEffectiveEncryption(int authMode, long encryption) {
  int enc = MapEncryption(encryption);
  if ((authMode == 0 || authMode == 1) && enc > 1) enc = 1;
  const bool wpa = authMode == 3 || authMode == 4 || authMode == 6 || authMode == 7 || authMode == 8 || authMode == 9;
  if (wpa && enc != 4 && enc != 6 && enc != 8) enc = 4;
  return enc;
}

DWORD ApBgProtection(int mode, long stored) {
  return mode == 0 || mode == 3 || mode == 9 ? static_cast<DWORD>(stored) : 0;
}

DWORD ApTxPowerPercent(long index) {
  static const DWORD kPercent[5] = {100, 75, 50, 25, 12};
  return index >= 0 && index <= 4 ? kPercent[index] : 100;
}

void FillApRates(int mode, long index, BYTE rates[8]) {
  static const BYTE kOfdm[8] = {12, 18, 24, 36, 48, 72, 96, 108};  // 6 ... 54 Mbit/s
  static const BYTE kCck[4] = {2, 4, 11, 22};                       // 1, 2, 5.5, 11 Mbit/s
  std::memset(rates, 0, 8);
  const bool ofdmOnly = mode == 2 || mode == 4 || mode == 7 || mode == 8 || mode == 10;
  if (ofdmOnly) {
    // The same index means different rates by mode: 6 picks 72 (36 Mbit/s) here, but 18 (9 Mbit/s)
    // in the mixed modes, where 1 to 4 are the CCK rates. An index out of range gives the whole
    // list.
    if (index >= 1 && index <= 8) {
      rates[0] = kOfdm[index - 1];
    } else {
      static const BYTE kAll[8] = {108, 96, 72, 48, 36, 24, 18, 12};
      std::memcpy(rates, kAll, 8);
    }
    return;
  }
  if (index >= 1 && index <= 4) {
    rates[0] = kCck[index - 1];
    return;
  }
  // Must come before the OFDM indexes: mode 1 has CCK rates only, so an index of 5 or more gives
  // all four.
  if (mode == 1) {
    static const BYTE kB[4] = {22, 11, 4, 2};
    std::memcpy(rates, kB, 4);
    return;
  }
  if (index >= 5 && index <= 12) {
    rates[0] = kOfdm[index - 5];
    return;
  }
  // The list has eight places for twelve rates, so it takes the four fastest OFDM rates and all
  // four CCK rates.
  static const BYTE kBg[8] = {108, 96, 72, 48, 22, 11, 4, 2};
  std::memcpy(rates, kBg, 8);
}

_AP_TRANSMIT_SETTING_DATA ApTransmitSettingFromWord(DWORD word) {
  // Example: 0x8873 gives PHY mode 3, MCS 7, 40 MHz on and transmit mode 2, the rest 0. The
  // station table's transmitSetting has a different bit layout.
  _AP_TRANSMIT_SETTING_DATA t = {};
  t.PhyMode = word & 0xF;
  t.TransmitMode = static_cast<BYTE>((word >> 14) & 3);
  t.HtMode = static_cast<BYTE>((word >> 16) & 1);
  t.ExtensionChannel = static_cast<BYTE>((word >> 17) & 3);
  t.Mcs = static_cast<BYTE>((word >> 4) & 0x7F);
  t.Bandwidth40 = static_cast<BYTE>((word >> 11) & 1);
  t.Stbc = static_cast<BYTE>((word >> 13) & 1);
  t.ShortGuardInterval = static_cast<BYTE>((word >> 12) & 1);
  return t;
}

bool IsApHexText(const char* text, size_t count) {
  // Checked first so that the loop cannot run past the terminating zero.
  if (std::strlen(text) < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (corvina::HexDigitValue(text[i]) == 255) return false;
  return true;
}

BOOL SendApWpaKey(const CString& psk, const CString& ssid) {
  // 64 characters can only be the key's hexadecimal digits: no passphrase
  // is that long, and the derivation would leave an all-zero key.
  if (psk.GetLength() == 64 && !IsApHexText(psk, 64)) return FALSE;
  BYTE record[71] = {};
  NDIS_802_11_KEY* k = reinterpret_cast<NDIS_802_11_KEY*>(record);
  k->Length = sizeof record;
  k->KeyIndex = 0x80000000u;
  k->KeyLength = 32;
  BYTE* material = record + offsetof(NDIS_802_11_KEY, KeyMaterial);
  if (psk.GetLength() == 64) {
    ApHexToBytes(psk, material, 32);
  } else {
    // The derivation yields two 20-byte SHA-1 blocks, so the buffer holds 40 bytes though the key
    // is only the first 32.
    BYTE pmk[40] = {};
    corvina::WirelessWpaPskFromPassphrase(psk, reinterpret_cast<const BYTE*>(ssid.GetString()),
                                          static_cast<DWORD>(ssid.GetLength()), pmk);
    std::memcpy(material, pmk, 32);
  }
  DWORD returned = 0;
  SetApOidWithRetry(OID_802_11_ADD_KEY, record, sizeof record, &returned, kApApplyAttempts);
  // TRUE means the key was handed over, not that the driver took it.
  return TRUE;
}

CString SendApWepKeys(const CString keys[4], int defaultIndex, unsigned slots) {
  CString bad;
  DWORD returned = 0;
  for (int k = 0; k < 4; ++k) {
    // A slot left out is neither added nor removed, so the driver keeps what it has there.
    if (!(slots & (1u << k))) continue;
    const CString& plain = keys[k];
    const int length = plain.GetLength();
    if ((length == 10 || length == 26) && IsApHexText(plain, static_cast<size_t>(length))) {
      const ULONG keyLength = static_cast<ULONG>(length / 2);
      // Ten digits make a 5-byte key and a 44-byte record; 26 digits make 13 and 52.
      std::vector<BYTE> record(39 + keyLength, 0);
      NDIS_802_11_KEY* rec = reinterpret_cast<NDIS_802_11_KEY*>(record.data());
      rec->Length = static_cast<ULONG>(record.size());
      // The high bit marks the transmit key: slot 2 as the default gives 0x80000002.
      rec->KeyIndex = static_cast<ULONG>(k) | (k == defaultIndex ? 0x80000000u : 0);
      rec->KeyLength = keyLength;
      std::memset(rec->BSSID, 0xFF, 6);
      ApHexToBytes(plain, record.data() + offsetof(NDIS_802_11_KEY, KeyMaterial), static_cast<int>(keyLength));
      SetApOidWithRetry(OID_802_11_ADD_KEY, record.data(), static_cast<DWORD>(record.size()), &returned,
                        kApApplyAttempts);
    } else {
      NDIS_802_11_REMOVE_KEY remove = {};
      remove.Length = sizeof remove;
      remove.KeyIndex = static_cast<ULONG>(k);
      std::memset(remove.BSSID, 0xFF, 6);
      SetApOidWithRetry(OID_802_11_REMOVE_KEY, &remove, sizeof remove, &returned, kApApplyAttempts);
      // An empty slot is simply unused; a stored key the driver cannot
      // take is no longer dropped without a word.
      if (length != 0) bad.AppendFormat("%s%d", bad.IsEmpty() ? "" : ", ", k + 1);
    }
  }
  return bad;
}

void SendApSsid(const CString& text) {
  NDIS_802_11_SSID ssid = {};
  ssid.SsidLength = static_cast<ULONG>(std::min(text.GetLength(), 32));
  std::memcpy(ssid.Ssid, text.GetString(), ssid.SsidLength);
  DWORD returned = 0;
  SetApOidWithRetry(OID_802_11_SSID, &ssid, sizeof ssid, &returned, kApApplyAttempts);
}

void ApWdsLinkKey(const CString& passphrase, BYTE key[32]) {
  BYTE pmk[40] = {};
  static const char kSalt[] = "Mubedo";
  // The length 6 leaves out the terminating zero; counting it would derive a different key from
  // the one the peers use.
  corvina::WirelessWpaPskFromPassphrase(passphrase, reinterpret_cast<const BYTE*>(kSalt), 6, pmk);
  std::memcpy(key, pmk, 32);
}

_AP_WDS_DATA ApWdsRecord(HKEY classKey, int authMode, int encryption, const CString& passphrase) {
  _AP_WDS_DATA wds = {};
  long policy = 0;
  // A stored 0 lets the peers in. Any other number, or a failed read, leaves both peers and key
  // zero.
  if (ApRegReadNumber(classKey, "WdsEnable", &policy) && policy == 0) {
    for (const std::string& peer : ApRegReadList(classKey, "WdsList")) {
      if (wds.PeerCount == 3) break;
      // An entry that is not 12 hexadecimal digits is no peer address.
      if (!IsApHexText(peer.c_str(), 12)) continue;
      // Only the first 12 digits are used; text after them is ignored. PeerCount moves on only for
      // a valid entry, so the addresses stay without gaps.
      ApHexToBytes(peer.c_str(), wds.Peers[wds.PeerCount], 6);
      ++wds.PeerCount;
    }
    if (authMode == 4 || authMode == 7 || authMode == 9) {
      ApWdsLinkKey(passphrase, wds.Key);
      wds.KeyLength = 32;
    }
  }
  if (encryption >= 4) wds.PeerCount = 0;
  return wds;
}

}  // namespace belvane
