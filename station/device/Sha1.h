// SHA-1 (FIPS 180-1), HMAC-SHA1 (RFC 2104) and PBKDF2 (RFC 2898), which turn
// a WPA passphrase into its pre-shared key. Kept in the utility itself so that
// the key derivation behaves the same whatever crypto the system offers.
#pragma once

#include "platform/Win32.h"

namespace corvina {

struct Sha1Context {
  DWORD State[5] = {};  // chaining words
  DWORD W[80] = {};     // message schedule of the block being filled
  DWORD BlockBytes = 0; // bytes already in the current 64-byte block
  ULONGLONG BitCount = 0;
};

void Sha1Init(Sha1Context* ctx);
void Sha1Update(Sha1Context* ctx, const BYTE* data, DWORD length);
// Writes the 20-byte digest big-endian; the context must be initialised again
// before it is reused.
void Sha1Final(Sha1Context* ctx, BYTE digest[20]);

void HmacSha1(DWORD keyLength, const BYTE* key, const BYTE* data, DWORD dataLength, BYTE out[20]);

// One 20-byte block of PBKDF2-HMAC-SHA1; `blockNumber` counts from 1.
void Pbkdf2Sha1Block(DWORD blockNumber, const char* passphrase, const BYTE* salt, DWORD saltLength,
                     DWORD iterations, BYTE out[20]);

// Fills the 40-byte `out` with PBKDF2 blocks 1 and 2 over the SSID (4096
// iterations); its first 32 bytes are the WPA pre-shared key. Returns 0 and
// writes nothing when the passphrase has 64 characters or more (a 64-digit
// hex key is no passphrase) or the SSID is longer than 32 bytes.
int WirelessWpaPskFromPassphrase(const char* passphrase, const BYTE* ssid, DWORD ssidLength, BYTE out[40]);

}  // namespace corvina
