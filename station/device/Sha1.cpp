/*
 * Derives keys in three layers: a SHA-1 that takes its input byte by byte, an HMAC that runs it
 * twice, and a PBKDF2 block that chains HMACs and folds their results together by XOR. The hash
 * layer keeps its state in the caller's context, so a digest needs one init, then updates, then
 * one final on the same context. The passphrase entry point at the end runs two PBKDF2 blocks side
 * by side into one buffer.
 */
#include "station/device/Sha1.h"

#include <cstring>

namespace corvina {

namespace {

DWORD Rol(DWORD v, int n) { return (v << n) | (v >> (32 - n)); }

// Expects the first sixteen words of W to hold a full block; the other 64 are derived from them in
// place.
void ProcessBlock(Sha1Context* ctx) {
  DWORD* w = ctx->W;
  for (int t = 16; t < 80; ++t) w[t] = Rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  DWORD a = ctx->State[0], b = ctx->State[1], c = ctx->State[2], d = ctx->State[3], e = ctx->State[4];
  for (int t = 0; t < 80; ++t) {
    DWORD f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    DWORD temp = Rol(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = temp;
  }
  ctx->State[0] += a;
  ctx->State[1] += b;
  ctx->State[2] += c;
  ctx->State[3] += d;
  ctx->State[4] += e;
  ctx->BlockBytes = 0;
  // AddByte ORs its bytes into W, so words left over from this block would corrupt the next one.
  std::memset(ctx->W, 0, sizeof(ctx->W));
}

void AddByte(Sha1Context* ctx, BYTE byte) {
  // The schedule's first sixteen words double as the block buffer, filled
  // big-endian one byte at a time.
  DWORD index = ctx->BlockBytes / 4;
  // With 5 bytes already in the block, the next goes to word 1 with shift 16, its second highest
  // byte.
  DWORD shift = 24 - 8 * (ctx->BlockBytes % 4);
  ctx->W[index] |= static_cast<DWORD>(byte) << shift;
  if (++ctx->BlockBytes == 64) ProcessBlock(ctx);
}

}  // namespace

void Sha1Init(Sha1Context* ctx) {
  *ctx = Sha1Context{};
  ctx->State[0] = 0x67452301;
  ctx->State[1] = 0xEFCDAB89;
  ctx->State[2] = 0x98BADCFE;
  ctx->State[3] = 0x10325476;
  ctx->State[4] = 0xC3D2E1F0;
}

void Sha1Update(Sha1Context* ctx, const BYTE* data, DWORD length) {
  for (DWORD i = 0; i < length; ++i) {
    AddByte(ctx, data[i]);
    ctx->BitCount += 8;
  }
}

void Sha1Final(Sha1Context* ctx, BYTE digest[20]) {
  ULONGLONG bits = ctx->BitCount;
  // After 60 bytes in a block the marker makes 61, so the zeros run through 64, which processes
  // that block and restarts the count, and then on to 56 in a fresh one.
  AddByte(ctx, 0x80);
  while (ctx->BlockBytes != 56) AddByte(ctx, 0);
  // These eight bytes bring the count from 56 to 64, so the last block is processed here and State
  // is final before the digest is read.
  for (int i = 7; i >= 0; --i) AddByte(ctx, static_cast<BYTE>(bits >> (8 * i)));
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<BYTE>(ctx->State[i / 4] >> (24 - 8 * (i % 4)));
}

void HmacSha1(DWORD keyLength, const BYTE* key, const BYTE* data, DWORD dataLength, BYTE out[20]) {
  BYTE block[64] = {};
  // A key over 64 bytes is replaced by its 20-byte digest; the rest of the block stays zero, as it
  // does after a shorter key.
  if (keyLength > 64) {
    Sha1Context k;
    Sha1Init(&k);
    Sha1Update(&k, key, keyLength);
    Sha1Final(&k, block);
  } else if (keyLength > 0) {
    std::memcpy(block, key, keyLength);
  }
  BYTE pad[64];
  for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
  BYTE inner[20];
  Sha1Context ctx;
  Sha1Init(&ctx);
  Sha1Update(&ctx, pad, 64);
  Sha1Update(&ctx, data, dataLength);
  Sha1Final(&ctx, inner);
  for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5C;
  Sha1Init(&ctx);
  Sha1Update(&ctx, pad, 64);
  Sha1Update(&ctx, inner, 20);
  Sha1Final(&ctx, out);
}

void Pbkdf2Sha1Block(DWORD blockNumber, const char* passphrase, const BYTE* salt, DWORD saltLength,
                     DWORD iterations, BYTE out[20]) {
  const BYTE* key = reinterpret_cast<const BYTE*>(passphrase);
  DWORD keyLength = static_cast<DWORD>(std::strlen(passphrase));
  // The salt is at most an SSID (32 bytes) in practice; the buffer grows for
  // any longer caller so that nothing is cut.
  BYTE stackBuffer[64 + 4];
  BYTE* first = stackBuffer;
  BYTE* heap = nullptr;
  // The four extra bytes hold the block number, appended big-endian after the salt.
  if (saltLength > 64) first = heap = new BYTE[saltLength + 4];
  if (saltLength) std::memcpy(first, salt, saltLength);
  first[saltLength + 0] = static_cast<BYTE>(blockNumber >> 24);
  first[saltLength + 1] = static_cast<BYTE>(blockNumber >> 16);
  first[saltLength + 2] = static_cast<BYTE>(blockNumber >> 8);
  first[saltLength + 3] = static_cast<BYTE>(blockNumber);
  BYTE u[20];
  HmacSha1(keyLength, key, first, saltLength + 4, u);
  delete[] heap;
  std::memcpy(out, u, 20);
  // Starts at 1 because the HMAC above was the first iteration; each further one hashes the
  // previous result, not the salt.
  for (DWORD i = 1; i < iterations; ++i) {
    BYTE next[20];
    HmacSha1(keyLength, key, u, 20, next);
    std::memcpy(u, next, 20);
    for (int j = 0; j < 20; ++j) out[j] ^= u[j];
  }
}

int WirelessWpaPskFromPassphrase(const char* passphrase, const BYTE* ssid, DWORD ssidLength, BYTE out[40]) {
  if (!passphrase || std::strlen(passphrase) >= 64 || ssidLength > 32) return 0;
  Pbkdf2Sha1Block(1, passphrase, ssid, ssidLength, 4096, out);
  Pbkdf2Sha1Block(2, passphrase, ssid, ssidLength, 4096, out + 20);
  return 1;
}

}  // namespace corvina
