#include "wapi/Sms4Aes.h"

#include <bit>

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
constexpr uint8_t AesInverse(uint8_t x) {
  uint8_t inverse = 1, power = x;  // x^254, which is 0 for 0
  for (int e = 254; e; e >>= 1, power = AesTimes(power, power))
    if (e & 1) inverse = AesTimes(inverse, power);
  return inverse;
}
// The linear half of the instruction's affine step after the inverse.
constexpr ByteMap kAesAffine = MapOf([](uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 5; ++i) r ^= uint8_t((b << i) | (b >> ((8 - i) & 7)));
  return r;
});
constexpr uint8_t kAesAffineConstant = 0x63;
constexpr uint8_t AesSbox(uint8_t x) { return kAesAffine(AesInverse(x)) ^ kAesAffineConstant; }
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

// The Galois-field instructions take a byte map as an 8x8 bit matrix in a
// 64-bit word, the row of output bit i in byte 7 - i, and one of them applies
// it after the inverse in the AES field. With the state kept in the image of
// M, a whole round's S-box and one byte map of its layer are then one
// instruction each: the map after the inverse is M·F·N·A (A the AES affine
// step's linear half), its constant M·F·N of the bytes the S-box adds.
constexpr uint64_t GfniMatrix(ByteMap m) {
  uint64_t q = 0;
  for (int i = 0; i < 8; ++i) {
    uint64_t row = 0;
    for (int j = 0; j < 8; ++j) row |= uint64_t((m.col[j] >> i) & 1) << j;
    q |= row << (8 * (7 - i));
  }
  return q;
}
// What the instruction computes, for the checks below.
constexpr uint8_t GfniApply(uint64_t q, uint8_t x) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r |= uint8_t(std::popcount(uint8_t((q >> (8 * (7 - i))) & x)) & 1) << i;
  return r;
}
constexpr bool GfniMatrixHoldsItsMap(ByteMap m) {
  for (int x = 0; x < 256; ++x)
    if (GfniApply(GfniMatrix(m), uint8_t(x)) != m(uint8_t(x))) return false;
  return true;
}
static_assert(GfniMatrixHoldsItsMap(kM) && GfniMatrixHoldsItsMap(kN) && GfniMatrixHoldsItsMap(kAesAffine));

struct GfniLayer {
  uint64_t matrix[4];
  uint8_t constant[4];
};
constexpr GfniLayer GfniLayerOf(const Layer& layer) {
  GfniLayer g{};
  for (int j = 0; j < 4; ++j) {
    g.matrix[j] = GfniMatrix(Then(kAesAffine, AfterSbox(layer.f[j])));
    g.constant[j] = AfterSbox(layer.f[j])(kAesAffineConstant ^ kRoundKeyByte);
  }
  return g;
}
constexpr GfniLayer kGfniRoundLayer = GfniLayerOf(kRoundLayer);
constexpr GfniLayer kGfniKeyLayer = GfniLayerOf(kKeyLayer);

// One round as the instructions compute it, against the tables' S-box and the
// layer's formula, on words in the image of M.
constexpr uint32_t GfniRoundOf(const GfniLayer& g, uint32_t in) {
  uint32_t r = 0;
  for (int j = 0; j < 4; ++j) {
    uint32_t part = 0;
    for (int k = 0; k < 4; ++k)
      part |= uint32_t(GfniApply(g.matrix[j], AesInverse(uint8_t(in >> (8 * k)))) ^ g.constant[j]) << (8 * k);
    r ^= Rotl(part, 8 * j);
  }
  return r;
}
constexpr uint32_t SboxWord(uint32_t w) {
  uint32_t r = 0;
  for (int k = 0; k < 4; ++k) r |= uint32_t(sms4::kSbox[uint8_t(w >> (8 * k))]) << (8 * k);
  return r;
}
constexpr bool GfniRoundsMatchTheirFormulas() {
  uint32_t t = 0x2545f491;
  for (int i = 0; i < 64; ++i, t = t * 0x9e3779b9 + 0x6d2b79f5) {
    const uint32_t in = MapWord(kM, t) ^ kInputWord;
    if (GfniRoundOf(kGfniRoundLayer, in) != MapWord(kM, ApplyLayer(kRoundLayer, SboxWord(t)))) return false;
    if (GfniRoundOf(kGfniKeyLayer, in) != MapWord(kM, ApplyLayer(kKeyLayer, SboxWord(t)))) return false;
  }
  return true;
}
static_assert(GfniRoundsMatchTheirFormulas());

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

// The Galois-field form's targets include the AES form's, so it shares that
// form's helpers; processors with these instructions all have those.
#define SMS4_GFNI_TARGET __attribute__((target("aes,avx2,gfni,avx512f,avx512vl")))

// A round's four instructions for its S-box and byte maps run side by side;
// one rotation and two three-way sums follow.
template <const GfniLayer& kLayer>
struct GfniRound {
  __m128i g0, g1, g2, g3;

  SMS4_GFNI_TARGET GfniRound()
      : g0(_mm_set1_epi64x(int64_t(kLayer.matrix[0]))),
        g1(_mm_set1_epi64x(int64_t(kLayer.matrix[1]))),
        g2(_mm_set1_epi64x(int64_t(kLayer.matrix[2]))),
        g3(_mm_set1_epi64x(int64_t(kLayer.matrix[3]))) {}

  SMS4_GFNI_TARGET __m128i operator()(__m128i in, __m128i base) const {
    const __m128i a0 = _mm_gf2p8affineinv_epi64_epi8(in, g0, kLayer.constant[0]);
    const __m128i a1 = _mm_gf2p8affineinv_epi64_epi8(in, g1, kLayer.constant[1]);
    const __m128i a2 = _mm_gf2p8affineinv_epi64_epi8(in, g2, kLayer.constant[2]);
    const __m128i a3 = _mm_gf2p8affineinv_epi64_epi8(in, g3, kLayer.constant[3]);
    const __m128i near = _mm_ternarylogic_epi32(base, a0, _mm_rol_epi32(a1, 8), 0x96);
    return _mm_ternarylogic_epi32(near, _mm_rol_epi32(a2, 16), _mm_rol_epi32(a3, 24), 0x96);
  }
};

// FourRounds for this target: a round step cannot be inlined into a function
// compiled for fewer instructions.
template <class Step>
SMS4_GFNI_TARGET inline void GfniFourRounds(const Step& round, __m128i& in, __m128i& x0, __m128i& x1,
                                            __m128i& x2, __m128i& x3, const uint32_t* k, const uint32_t* next) {
  const __m128i pre1 = _mm_ternarylogic_epi32(x2, x3, Splat(k + 1), 0x96);
  in = round(in, _mm_xor_si128(x0, pre1));
  x0 = _mm_xor_si128(in, pre1);
  const __m128i pre2 = _mm_ternarylogic_epi32(x3, x0, Splat(k + 2), 0x96);
  in = round(in, _mm_xor_si128(x1, pre2));
  x1 = _mm_xor_si128(in, pre2);
  const __m128i pre3 = _mm_ternarylogic_epi32(x0, x1, Splat(k + 3), 0x96);
  in = round(in, _mm_xor_si128(x2, pre3));
  x2 = _mm_xor_si128(in, pre3);
  const __m128i pre4 = _mm_ternarylogic_epi32(x1, x2, Splat(next), 0x96);
  in = round(in, _mm_xor_si128(x3, pre4));
  x3 = _mm_xor_si128(in, pre4);
}

SMS4_GFNI_TARGET inline __m128i GfniMap(__m128i v, uint64_t matrix) {
  return _mm_gf2p8affine_epi64_epi8(v, _mm_set1_epi64x(int64_t(matrix)), 0);
}

SMS4_GFNI_TARGET void GfniEncrypt(const uint8_t in[16], uint8_t out[16], const uint32_t keys[32]) {
  const GfniRound<kGfniRoundLayer> round;
  const __m128i order = WordOrder();
  const __m128i block =
      GfniMap(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), order), GfniMatrix(kM));
  __m128i x0 = Broadcast<0>(block), x1 = Broadcast<1>(block), x2 = Broadcast<2>(block), x3 = Broadcast<3>(block);
  __m128i sboxIn = FirstInput(x1, x2, x3, keys);
  for (int i = 0; i < 32; i += 4) GfniFourRounds(round, sboxIn, x0, x1, x2, x3, keys + i, keys + (i + 4) % 32);
  const __m128i result = _mm_shuffle_epi8(GfniMap(Gather(x3, x2, x1, x0), GfniMatrix(kMInverse)), order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

SMS4_GFNI_TARGET void GfniKeySchedule(const uint8_t key[16], uint32_t roundKeys[32]) {
  const GfniRound<kGfniKeyLayer> round;
  const __m128i order = WordOrder();
  const __m128i k = _mm_xor_si128(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(key)), order),
                                  Load(kKeyConstants.fk));
  const __m128i mapped = GfniMap(k, GfniMatrix(kM));
  __m128i x0 = Broadcast<0>(mapped), x1 = Broadcast<1>(mapped), x2 = Broadcast<2>(mapped),
          x3 = Broadcast<3>(mapped);
  __m128i sboxIn = FirstInput(x1, x2, x3, kKeyConstants.ck);
  for (int i = 0; i < 32; i += 4) {
    GfniFourRounds(round, sboxIn, x0, x1, x2, x3, kKeyConstants.ck + i, kKeyConstants.ck + (i + 4) % 32);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(roundKeys + i),
                     GfniMap(Gather(x0, x1, x2, x3), GfniMatrix(kMInverse)));
  }
}

#endif

}  // namespace

#ifdef PELLAM_SMS4_AES

bool Sms4ComputedAvailable(Sms4Form form) {
  const bool aes = __builtin_cpu_supports("aes") && __builtin_cpu_supports("avx2");
  switch (form) {
    case Sms4Form::AesInstructions:
      return aes;
    case Sms4Form::GaloisFieldInstructions:
      return aes && __builtin_cpu_supports("gfni") && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512vl");
    case Sms4Form::Tables:
      break;
  }
  return false;
}

void Sms4ComputedKeySchedule(Sms4Form form, const uint8_t key[16], uint32_t roundKeys[32]) {
  if (form == Sms4Form::GaloisFieldInstructions)
    GfniKeySchedule(key, roundKeys);
  else
    KeySchedule(key, roundKeys);
}

void Sms4PrepareKeys(const uint32_t roundKeys[32], Sms4PreparedKeys* keys) { PrepareKeys(roundKeys, keys->w); }

void Sms4ComputedEncrypt(Sms4Form form, const uint8_t in[16], uint8_t out[16], const Sms4PreparedKeys& keys) {
  if (form == Sms4Form::GaloisFieldInstructions)
    GfniEncrypt(in, out, keys.w);
  else
    Encrypt(in, out, keys.w);
}

#else

bool Sms4ComputedAvailable(Sms4Form) { return false; }
void Sms4ComputedKeySchedule(Sms4Form, const uint8_t*, uint32_t*) {}
void Sms4PrepareKeys(const uint32_t*, Sms4PreparedKeys*) {}
void Sms4ComputedEncrypt(Sms4Form, const uint8_t*, uint8_t*, const Sms4PreparedKeys&) {}

#endif

}  // namespace pellam
