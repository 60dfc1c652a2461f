#include "wapi/Sms4Aes.h"

#include "wapi/Sms4Constants.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PELLAM_SMS4_AES 1
#endif

namespace pellam {
namespace {

// A map on bytes that is linear over GF(2), held as the images of the eight
// bits. Only used at compile time, to build the shuffle tables.
struct ByteMap {
  uint8_t col[8] = {};
  constexpr uint8_t operator()(uint8_t b) const {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
      if ((b >> i) & 1) r ^= col[i];
    return r;
  }
};

template <class F>
constexpr ByteMap MapOf(F f) {
  ByteMap m;
  for (int i = 0; i < 8; ++i) m.col[i] = f(uint8_t(1u << i));
  return m;
}
// `first`, then `second`.
constexpr ByteMap Then(ByteMap first, ByteMap second) {
  return MapOf([=](uint8_t b) { return second(first(b)); });
}
constexpr ByteMap Plus(ByteMap a, ByteMap b) {
  return MapOf([=](uint8_t v) { return uint8_t(a(v) ^ b(v)); });
}
constexpr ByteMap Shl(int n) {
  return MapOf([=](uint8_t b) { return uint8_t(b << n); });
}
constexpr ByteMap Shr(int n) {
  return MapOf([=](uint8_t b) { return uint8_t(b >> n); });
}
constexpr ByteMap kIdentity = Shl(0);

// SMS4's S-box is A·inv(A·x ^ 0xd3) ^ 0xd3, the inverse taken modulo
// x^8+x^7+x^6+x^5+x^4+x^2+1 and A = x ^ x<<<1 ^ x<<<3 ^ x<<<6 ^ x<<<7; the
// AES instruction's S-box is an affine map of the inverse modulo
// x^8+x^4+x^3+x+1. A field isomorphism T carries one inverse to the other, so
// S(x) = N·aes(M·x ^ 0x3e) ^ d with M = T·A. The instruction adds its round
// key after the S-box, and N·0x97 = d, so that key absorbs d.
constexpr ByteMap kM{{0x8c, 0x30, 0x85, 0x9f, 0xdc, 0x2e, 0xc5, 0x08}};
constexpr ByteMap kMInverse{{0x85, 0xd9, 0x2e, 0x80, 0x55, 0x57, 0x44, 0xaf}};
constexpr ByteMap kN{{0xb8, 0xca, 0x3e, 0x67, 0xe0, 0x50, 0x9d, 0xc0}};
constexpr uint8_t kInputConstant = 0x3e;
constexpr uint8_t kRoundKeyByte = 0x97;

constexpr bool IsIdentity(ByteMap m) {
  for (int i = 0; i < 8; ++i)
    if (m.col[i] != (1u << i)) return false;
  return true;
}
static_assert(IsIdentity(Then(kM, kMInverse)) && IsIdentity(Then(kMInverse, kM)));

// The instruction's S-box, worked out here only to check the maps above
// against the published table.
constexpr uint8_t AesTimes(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i, b >>= 1) {
    if (b & 1) r ^= a;
    a = uint8_t((a << 1) ^ ((a >> 7) * 0x1b));
  }
  return r;
}
constexpr uint8_t AesSbox(uint8_t x) {
  uint8_t inverse = 1, power = x;  // x^254, which is 0 for 0
  for (int e = 254; e; e >>= 1, power = AesTimes(power, power))
    if (e & 1) inverse = AesTimes(inverse, power);
  uint8_t r = 0x63;
  for (int i = 0; i < 5; ++i) r ^= uint8_t((inverse << i) | (inverse >> ((8 - i) & 7)));
  return r;
}
constexpr bool SboxMatchesThePublishedTable() {
  for (int x = 0; x < 256; ++x)
    if (kN(uint8_t(AesSbox(uint8_t(kM(uint8_t(x)) ^ kInputConstant)) ^ kRoundKeyByte)) != sms4::kSbox[x]) return false;
  return true;
}
static_assert(SboxMatchesThePublishedTable());

// A linear layer on 32-bit words written as byte maps:
// out = F0(B) ^ F1(B) <<< 8 ^ F2(B) <<< 16 ^ F3(B) <<< 24, each Fj applied to
// every byte of B. A rotation by r = 8q + s splits into B's bytes shifted left
// by s, rotated by 8q, and the bits that cross a byte boundary, shifted right
// by 8 - s and rotated by 8(q + 1).
struct Layer {
  ByteMap f[4];
};
// L(B) = B ^ B<<<2 ^ B<<<10 ^ B<<<18 ^ B<<<24, the round function's transform.
constexpr Layer kRoundLayer{{Plus(kIdentity, Shl(2)), Plus(Shr(6), Shl(2)), Plus(Shr(6), Shl(2)),
                             Plus(Shr(6), kIdentity)}};
// L'(B) = B ^ B<<<13 ^ B<<<23, the key schedule's.
constexpr Layer kKeyLayer{{kIdentity, Shl(5), Plus(Shr(3), Shl(7)), Shr(1)}};

constexpr uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }
constexpr uint32_t ApplyLayer(const Layer& layer, uint32_t b) {
  uint32_t r = 0;
  for (int j = 0; j < 4; ++j) {
    uint32_t part = 0;
    for (int k = 0; k < 4; ++k) part |= uint32_t(layer.f[j](uint8_t(b >> (8 * k)))) << (8 * k);
    r ^= Rotl(part, 8 * j);
  }
  return r;
}
constexpr bool LayersMatchTheirFormulas() {
  uint32_t b = 0x9e3779b9;
  for (int i = 0; i < 64; ++i, b = b * 0x2545f491 + 0x6d2b79f5) {
    if (ApplyLayer(kRoundLayer, b) != (b ^ Rotl(b, 2) ^ Rotl(b, 10) ^ Rotl(b, 18) ^ Rotl(b, 24))) return false;
    if (ApplyLayer(kKeyLayer, b) != (b ^ Rotl(b, 13) ^ Rotl(b, 23))) return false;
  }
  return true;
}
static_assert(LayersMatchTheirFormulas());

// A byte map as two 16-entry tables, one per nibble, for a byte shuffle.
struct Nibbles {
  alignas(16) uint8_t lo[16];
  alignas(16) uint8_t hi[16];
};
constexpr Nibbles NibblesOf(ByteMap m) {
  Nibbles t{};
  for (int i = 0; i < 16; ++i) {
    t.lo[i] = m(uint8_t(i));
    t.hi[i] = m(uint8_t(i << 4));
  }
  return t;
}

// The rounds keep every state word in the image of M, so M never runs inside
// a round: what follows the S-box is N, then the layer's byte map, then M.
constexpr ByteMap AfterSbox(ByteMap f) { return Then(Then(kN, f), kM); }

struct LayerTables {
  Nibbles part[4];
};
constexpr LayerTables TablesOf(const Layer& layer) {
  LayerTables t{};
  for (int j = 0; j < 4; ++j) t.part[j] = NibblesOf(AfterSbox(layer.f[j]));
  return t;
}

// The round function gets by with one rotation instead of three; each costs a
// step in the chain from one round to the next. The instruction that also
// mixes columns gives, at no extra delay, MC(s) = 2s ^ (3s) <<< 24 ^ s <<< 16
// ^ s <<< 8 on little-endian words (bytes multiplied in the AES field), and
// the round layer's middle maps are equal: with P = F1 after the S-box,
// layer(s) = P(MC(s)) ^ (F0 ^ P·2)(s) ^ ((F3 ^ P·3)(s)) <<< 24.
constexpr ByteMap kTimes2 = MapOf([](uint8_t b) { return AesTimes(b, 2); });
constexpr ByteMap kTimes3 = Plus(kTimes2, kIdentity);

constexpr bool SameMap(ByteMap a, ByteMap b) {
  for (int i = 0; i < 8; ++i)
    if (a.col[i] != b.col[i]) return false;
  return true;
}
static_assert(SameMap(kRoundLayer.f[1], kRoundLayer.f[2]));

struct MixingTables {
  Nibbles mixed;    // P, on MC(s)
  Nibbles plain;    // F0 ^ P·2, on s
  Nibbles rotated;  // F3 ^ P·3, on s, then rotated by 24
};
constexpr MixingTables MakeMixingTables(const Layer& layer) {
  const ByteMap p = AfterSbox(layer.f[1]);
  return {NibblesOf(p), NibblesOf(Plus(AfterSbox(layer.f[0]), Then(kTimes2, p))),
          NibblesOf(Plus(AfterSbox(layer.f[3]), Then(kTimes3, p)))};
}

constexpr uint32_t MapWord(ByteMap m, uint32_t w) {
  uint32_t r = 0;
  for (int k = 0; k < 4; ++k) r |= uint32_t(m(uint8_t(w >> (8 * k)))) << (8 * k);
  return r;
}
constexpr uint32_t kInputWord = 0x01010101u * kInputConstant;

struct KeyConstants {
  alignas(16) uint32_t fk[4];
  alignas(16) uint32_t ck[32];  // in the image of M, the S-box's input constant added
};
constexpr KeyConstants MakeKeyConstants() {
  KeyConstants k{};
  for (int i = 0; i < 4; ++i) k.fk[i] = sms4::kFk[i];
  for (int i = 0; i < 32; ++i) k.ck[i] = MapWord(kM, sms4::kCk[i]) ^ kInputWord;
  return k;
}

alignas(64) constexpr MixingTables kRoundTables = MakeMixingTables(kRoundLayer);
alignas(64) constexpr LayerTables kKeyTables = TablesOf(kKeyLayer);
alignas(16) constexpr Nibbles kMTables = NibblesOf(kM);
alignas(16) constexpr Nibbles kMInverseTables = NibblesOf(kMInverse);
alignas(16) constexpr KeyConstants kKeyConstants = MakeKeyConstants();

#ifdef PELLAM_SMS4_AES

#define SMS4_AES_TARGET __attribute__((target("aes,avx2")))

SMS4_AES_TARGET inline __m128i Load(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }

SMS4_AES_TARGET inline __m128i Shuffle(__m128i table, __m128i index) { return _mm_shuffle_epi8(table, index); }

// Rotations of each 32-bit lane by 8, 16 and 24 bits, as byte shuffles.
SMS4_AES_TARGET inline __m128i Rot8() { return _mm_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14); }
SMS4_AES_TARGET inline __m128i Rot16() { return _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13); }
SMS4_AES_TARGET inline __m128i Rot24() { return _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12); }

SMS4_AES_TARGET inline __m128i MapBytes(__m128i v, const Nibbles& t) {
  const __m128i nibble = _mm_set1_epi8(0x0f);
  const __m128i lo = _mm_and_si128(v, nibble), hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
  return _mm_xor_si128(Shuffle(Load(t.lo), lo), Shuffle(Load(t.hi), hi));
}

// Four big-endian words to four lanes.
SMS4_AES_TARGET inline __m128i WordOrder() {
  return _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
}

// Holds a partial sum as it stands: left alone, the compiler reorders the
// exclusive-ors of a round freely and can put several of them between one
// round's output and the next round's S-box, which is what limits the speed
// of a single block.
SMS4_AES_TARGET inline __m128i Pin(__m128i v) {
  asm("" : "+x"(v));
  return v;
}

// Each round computes base ^ layer(S(in)) for words held in every lane: with
// four equal columns the AES row shift moves nothing. The sums are ordered so
// that the parts that are ready last wait on the fewest steps.

// The key schedule's round: its layer's four byte maps, three rotations.
struct KeyRound {
  __m128i lo[4], hi[4];
  __m128i nibble, rot8, rot16, rot24, roundKey;

  SMS4_AES_TARGET explicit KeyRound(const LayerTables& t) {
    for (int j = 0; j < 4; ++j) {
      lo[j] = Load(t.part[j].lo);
      hi[j] = Load(t.part[j].hi);
    }
    nibble = _mm_set1_epi8(0x0f);
    rot8 = Rot8();
    rot16 = Rot16();
    rot24 = Rot24();
    roundKey = _mm_set1_epi8(char(kRoundKeyByte));
  }

  SMS4_AES_TARGET __m128i operator()(__m128i in, __m128i base) const {
    const __m128i v = _mm_aesenclast_si128(in, roundKey);
    const __m128i l = _mm_and_si128(v, nibble), h = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
    __m128i f[4];
    for (int j = 0; j < 4; ++j) f[j] = _mm_xor_si128(Shuffle(lo[j], l), Shuffle(hi[j], h));
    const __m128i near = Pin(_mm_xor_si128(Pin(_mm_xor_si128(base, f[0])), Shuffle(f[3], rot24)));
    const __m128i far = Pin(_mm_xor_si128(Shuffle(f[1], rot8), Shuffle(f[2], rot16)));
    return Pin(_mm_xor_si128(near, far));
  }
};

// The cipher's round: S-box with and without the column mix, one rotation.
struct CipherRound {
  __m128i mixedLo, mixedHi, plainLo, plainHi, rotatedLo, rotatedHi;
  __m128i nibble, rot24, roundKey;

  SMS4_AES_TARGET explicit CipherRound(const MixingTables& t)
      : mixedLo(Load(t.mixed.lo)),
        mixedHi(Load(t.mixed.hi)),
        plainLo(Load(t.plain.lo)),
        plainHi(Load(t.plain.hi)),
        rotatedLo(Load(t.rotated.lo)),
        rotatedHi(Load(t.rotated.hi)),
        nibble(_mm_set1_epi8(0x0f)),
        rot24(Rot24()),
        roundKey(_mm_set1_epi8(char(kRoundKeyByte))) {}

  SMS4_AES_TARGET __m128i operator()(__m128i in, __m128i base) const {
    // The mixing keeps the round key right: MC of a column of equal bytes c is c.
    const __m128i s = _mm_aesenclast_si128(in, roundKey), m = _mm_aesenc_si128(in, roundKey);
    const __m128i sLo = _mm_and_si128(s, nibble), sHi = _mm_and_si128(_mm_srli_epi16(s, 4), nibble);
    const __m128i mLo = _mm_and_si128(m, nibble), mHi = _mm_and_si128(_mm_srli_epi16(m, 4), nibble);
    // The low nibbles are ready a step early, so they are rotated before the look-up.
    const __m128i rotLo = Shuffle(rotatedLo, Shuffle(sLo, rot24));
    const __m128i rotHi = Shuffle(Shuffle(rotatedHi, sHi), rot24);
    const __m128i a = Pin(_mm_xor_si128(base, Shuffle(mixedLo, mLo)));
    const __m128i b = Pin(_mm_xor_si128(Shuffle(plainLo, sLo), Shuffle(mixedHi, mHi)));
    const __m128i c = Pin(_mm_xor_si128(a, Shuffle(plainHi, sHi)));
    const __m128i d = Pin(_mm_xor_si128(rotLo, rotHi));
    return Pin(_mm_xor_si128(Pin(_mm_xor_si128(b, c)), d));
  }
};

template <int kLane>
SMS4_AES_TARGET inline __m128i Broadcast(__m128i v) {
  return _mm_shuffle_epi32(v, kLane * 0x55);
}

// A word from memory into every lane: a plain load, no shuffle.
SMS4_AES_TARGET inline __m128i Splat(const uint32_t* word) {
  return _mm_castps_si128(_mm_broadcast_ss(reinterpret_cast<const float*>(word)));
}

// Four rounds: x0..x3 advance by four words using the constants k[0..3]
// (round keys, or CK in the key schedule), each read into every lane straight
// from memory; `next` is the constant of the round after them. `in` carries
// each round's S-box input to the next: the new word is only needed later, so
// the next input is summed straight from this round's look-ups and an early
// sum of the rest, and the new word is taken back from it off that path.
template <class Step>
SMS4_AES_TARGET inline void FourRounds(const Step& round, __m128i& in, __m128i& x0, __m128i& x1, __m128i& x2,
                                       __m128i& x3, const uint32_t* k, const uint32_t* next) {
  const __m128i pre1 = Pin(_mm_xor_si128(_mm_xor_si128(x2, x3), Splat(k + 1)));
  in = round(in, Pin(_mm_xor_si128(x0, pre1)));
  x0 = _mm_xor_si128(in, pre1);
  const __m128i pre2 = Pin(_mm_xor_si128(_mm_xor_si128(x3, x0), Splat(k + 2)));
  in = round(in, Pin(_mm_xor_si128(x1, pre2)));
  x1 = _mm_xor_si128(in, pre2);
  const __m128i pre3 = Pin(_mm_xor_si128(_mm_xor_si128(x0, x1), Splat(k + 3)));
  in = round(in, Pin(_mm_xor_si128(x2, pre3)));
  x2 = _mm_xor_si128(in, pre3);
  const __m128i pre4 = Pin(_mm_xor_si128(_mm_xor_si128(x1, x2), Splat(next)));
  in = round(in, Pin(_mm_xor_si128(x3, pre4)));
  x3 = _mm_xor_si128(in, pre4);
}

// The first round's S-box input.
SMS4_AES_TARGET inline __m128i FirstInput(__m128i x1, __m128i x2, __m128i x3, const uint32_t* k) {
  return _mm_xor_si128(_mm_xor_si128(x1, x2), _mm_xor_si128(x3, Splat(k)));
}

// Lane i from the i-th argument.
SMS4_AES_TARGET inline __m128i Gather(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_blend_epi16(_mm_blend_epi16(a, b, 0x0c), _mm_blend_epi16(c, d, 0xc0), 0xf0);
}

// Eight keys at a time: a single block's encryption pays for this on every
// call.
SMS4_AES_TARGET void PrepareKeys(const uint32_t roundKeys[32], uint32_t out[32]) {
  const __m256i input = _mm256_set1_epi32(int(kInputWord)), nibble = _mm256_set1_epi8(0x0f);
  const __m256i lo = _mm256_broadcastsi128_si256(Load(kMTables.lo));
  const __m256i hi = _mm256_broadcastsi128_si256(Load(kMTables.hi));
  for (int i = 0; i < 32; i += 8) {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(roundKeys + i));
    const __m256i mapped =
        _mm256_xor_si256(_mm256_shuffle_epi8(lo, _mm256_and_si256(k, nibble)),
                         _mm256_shuffle_epi8(hi, _mm256_and_si256(_mm256_srli_epi16(k, 4), nibble)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_xor_si256(mapped, input));
  }
}

// `keys` are round keys in the image of M with the S-box's input constant
// added (PrepareKeys).
SMS4_AES_TARGET void Encrypt(const uint8_t in[16], uint8_t out[16], const uint32_t keys[32]) {
  const CipherRound round(kRoundTables);
  const __m128i order = WordOrder();
  const __m128i block =
      MapBytes(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order), kMTables);
  __m128i x0 = Broadcast<0>(block), x1 = Broadcast<1>(block), x2 = Broadcast<2>(block), x3 = Broadcast<3>(block);
  __m128i sboxIn = FirstInput(x1, x2, x3, keys);
  for (int i = 0; i < 32; i += 4) FourRounds(round, sboxIn, x0, x1, x2, x3, keys + i, keys + (i + 4) % 32);
  const __m128i result = _mm_shuffle_epi8(MapBytes(Gather(x3, x2, x1, x0), kMInverseTables), order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

SMS4_AES_TARGET void KeySchedule(const uint8_t key[16], uint32_t roundKeys[32]) {
  const KeyRound round(kKeyTables);
  const __m128i order = WordOrder();
  const __m128i k = _mm_xor_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(key)), order),
                                  Load(kKeyConstants.fk));
  const __m128i mapped = MapBytes(k, kMTables);
  __m128i x0 = Broadcast<0>(mapped), x1 = Broadcast<1>(mapped), x2 = Broadcast<2>(mapped),
          x3 = Broadcast<3>(mapped);
  __m128i sboxIn = FirstInput(x1, x2, x3, kKeyConstants.ck);
  for (int i = 0; i < 32; i += 4) {
    FourRounds(round, sboxIn, x0, x1, x2, x3, kKeyConstants.ck + i, kKeyConstants.ck + (i + 4) % 32);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(roundKeys + i), MapBytes(Gather(x0, x1, x2, x3), kMInverseTables));
  }
}

#endif

}  // namespace

#ifdef PELLAM_SMS4_AES

bool Sms4AesAvailable() {
  return __builtin_cpu_supports("aes") && __builtin_cpu_supports("avx2");
}

void Sms4AesKeySchedule(const uint8_t key[16], uint32_t roundKeys[32]) { KeySchedule(key, roundKeys); }

void Sms4AesEncryptBlock(const uint8_t in[16], uint8_t out[16], const uint32_t roundKeys[32]) {
  alignas(16) uint32_t keys[32];
  PrepareKeys(roundKeys, keys);
  Encrypt(in, out, keys);
}

void Sms4AesPrepare(const uint32_t roundKeys[32], Sms4AesKeys* keys) { PrepareKeys(roundKeys, keys->w); }

void Sms4AesEncryptPrepared(const uint8_t in[16], uint8_t out[16], const Sms4AesKeys& keys) {
  Encrypt(in, out, keys.w);
}

#else

bool Sms4AesAvailable() { return false; }
void Sms4AesKeySchedule(const uint8_t*, uint32_t*) {}
void Sms4AesEncryptBlock(const uint8_t*, uint8_t*, const uint32_t*) {}
void Sms4AesPrepare(const uint32_t*, Sms4AesKeys*) {}
void Sms4AesEncryptPrepared(const uint8_t*, uint8_t*, const Sms4AesKeys&) {}

#endif

}  // namespace pellam
