#include "wapi/Sms4.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "wapi/Sms4Aes.h"
#include "wapi/Sms4Constants.h"

namespace pellam {
namespace {

using sms4::kCk;
using sms4::kFk;
using sms4::kSbox;

// The fastest form the processor has is the default. The computed forms
// (Sms4Aes.cpp) touch no memory that depends on the key or the data; the
// tables below, for processors without AES instructions and AVX2, are indexed
// by key- and data-dependent bytes and so are not free of cache-timing
// effects. x86-64 processors made since about 2015 have the AES form, recent
// ones the faster Galois-field form.
std::atomic<Sms4Form> g_limit{Sms4Form::GaloisFieldInstructions};

Sms4Form BestAvailable() {
  if (Sms4ComputedAvailable(Sms4Form::GaloisFieldInstructions)) return Sms4Form::GaloisFieldInstructions;
  if (Sms4ComputedAvailable(Sms4Form::AesInstructions)) return Sms4Form::AesInstructions;
  return Sms4Form::Tables;
}

Sms4Form CurrentForm() {
  static const Sms4Form best = BestAvailable();
  return std::min(best, g_limit.load(std::memory_order_relaxed));
}

constexpr uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The round function's S-box and linear transform L folded into one table
// per input byte: L is linear and commutes with rotation, so
// L(S(a) << 24 | ...) = T0[a0] ^ T1[a1] ^ T2[a2] ^ T3[a3], each Tj the first
// table rotated right by 8j bits.
struct RoundTables {
  uint32_t t[4][256];
};

constexpr RoundTables MakeRoundTables() {
  RoundTables r{};
  for (int i = 0; i < 256; ++i) {
    const uint32_t b = uint32_t(kSbox[i]) << 24;
    const uint32_t l = b ^ Rotl(b, 2) ^ Rotl(b, 10) ^ Rotl(b, 18) ^ Rotl(b, 24);
    r.t[0][i] = l;
    r.t[1][i] = Rotl(l, 24);
    r.t[2][i] = Rotl(l, 16);
    r.t[3][i] = Rotl(l, 8);
  }
  return r;
}

alignas(64) constexpr RoundTables kRound = MakeRoundTables();

inline uint32_t RoundT(uint32_t a) {
  return kRound.t[0][a >> 24] ^ kRound.t[1][(a >> 16) & 0xff] ^ kRound.t[2][(a >> 8) & 0xff] ^
         kRound.t[3][a & 0xff];
}

inline uint32_t Tau(uint32_t a) {
  return uint32_t(kSbox[a >> 24]) << 24 | uint32_t(kSbox[(a >> 16) & 0xff]) << 16 |
         uint32_t(kSbox[(a >> 8) & 0xff]) << 8 | kSbox[a & 0xff];
}

inline uint32_t TKey(uint32_t a) {
  uint32_t b = Tau(a);
  return b ^ Rotl(b, 13) ^ Rotl(b, 23);
}

inline uint32_t Load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}

inline void Store(uint32_t v, uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

void PortableKeySchedule(const uint8_t key[16], uint32_t roundKeys[32]) {
  uint32_t k[36];
  for (int i = 0; i < 4; ++i) k[i] = Load(key + 4 * i) ^ kFk[i];
  for (int i = 0; i < 32; ++i) {
    k[i + 4] = k[i] ^ TKey(k[i + 1] ^ k[i + 2] ^ k[i + 3] ^ kCk[i]);
    roundKeys[i] = k[i + 4];
  }
}

void PortableEncryptBlock(const uint8_t in[16], uint8_t out[16], const uint32_t roundKeys[32]) {
  uint32_t x0 = Load(in), x1 = Load(in + 4), x2 = Load(in + 8), x3 = Load(in + 12);
  // Four rounds per pass so the state words never move between registers.
  for (int i = 0; i < 32; i += 4) {
    x0 ^= RoundT(x1 ^ x2 ^ x3 ^ roundKeys[i]);
    x1 ^= RoundT(x2 ^ x3 ^ x0 ^ roundKeys[i + 1]);
    x2 ^= RoundT(x3 ^ x0 ^ x1 ^ roundKeys[i + 2]);
    x3 ^= RoundT(x0 ^ x1 ^ x2 ^ roundKeys[i + 3]);
  }
  Store(x3, out);
  Store(x2, out + 4);
  Store(x1, out + 8);
  Store(x0, out + 12);
}

// One key's encryption for the modes, in the form the processor allows.
class BlockCipher {
 public:
  explicit BlockCipher(const uint8_t key[16]) : form_(CurrentForm()) {
    if (form_ == Sms4Form::Tables) {
      PortableKeySchedule(key, roundKeys_);
    } else {
      Sms4ComputedKeySchedule(form_, key, roundKeys_);
      Sms4PrepareKeys(roundKeys_, &prepared_);
    }
  }
  void Encrypt(const uint8_t in[16], uint8_t out[16]) const {
    if (form_ == Sms4Form::Tables)
      PortableEncryptBlock(in, out, roundKeys_);
    else
      Sms4ComputedEncrypt(form_, in, out, prepared_);
  }

 private:
  Sms4Form form_;
  Sms4PreparedKeys prepared_{};
  uint32_t roundKeys_[32] = {};
};

}  // namespace

Sms4Form Sms4LimitForm(Sms4Form limit) { return g_limit.exchange(limit); }

Sms4Form Sms4CurrentForm() { return CurrentForm(); }

void Sms4KeySchedule(const uint8_t key[16], uint32_t roundKeys[32], int /*direction*/) {
  const Sms4Form form = CurrentForm();
  if (form == Sms4Form::Tables)
    PortableKeySchedule(key, roundKeys);
  else
    Sms4ComputedKeySchedule(form, key, roundKeys);
}

void Sms4EncryptBlock(const uint8_t in[16], uint8_t out[16], const uint32_t roundKeys[32]) {
  const Sms4Form form = CurrentForm();
  if (form == Sms4Form::Tables) {
    PortableEncryptBlock(in, out, roundKeys);
  } else {
    Sms4PreparedKeys prepared;
    Sms4PrepareKeys(roundKeys, &prepared);
    Sms4ComputedEncrypt(form, in, out, prepared);
  }
}

int Sms4Ofb(const uint8_t iv[16], const uint8_t* in, uint32_t length, const uint8_t key[16], uint8_t* out) {
  if (length == 0) return 1;
  const BlockCipher cipher(key);
  uint8_t state[16];
  cipher.Encrypt(iv, state);
  uint32_t full = length / 16;
  for (uint32_t b = 0; b < full; ++b) {
    for (int i = 0; i < 16; ++i) out[16 * b + i] = in[16 * b + i] ^ state[i];
    cipher.Encrypt(state, state);
  }
  for (uint32_t i = 0; i < length % 16; ++i) out[16 * full + i] = in[16 * full + i] ^ state[i];
  return 0;
}

int Sms4CbcMac(const uint8_t iv[16], const uint8_t* in, int32_t blockCount, const uint8_t key[16],
               uint8_t mic[16]) {
  if (blockCount <= 0 || blockCount > 4096) return 1;
  const BlockCipher cipher(key);
  uint8_t state[16];
  cipher.Encrypt(iv, state);
  for (int32_t b = 0; b < blockCount; ++b) {
    for (int i = 0; i < 16; ++i) state[i] ^= in[16 * b + i];
    cipher.Encrypt(state, state);
  }
  std::memcpy(mic, state, 16);
  return 0;
}

}  // namespace pellam
