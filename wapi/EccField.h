// Arithmetic modulo the curve's 192-bit prime p and its order n: three
// 64-bit limbs in Montgomery form. Every routine here runs the same
// instructions whatever the values are (no branch or index depends on them),
// so a secret scalar, nonce or shared coordinate leaves no trace in timing.
#pragma once

#include <cstdint>

namespace pellam::ecc_internal {

using u64 = uint64_t;
using u128 = unsigned __int128;

// Three limbs, least significant first; a value below the modulus.
struct Fe {
  u64 v[3] = {0, 0, 0};
};

// What a multiplication did: counts by kind and a digest of its sequence of
// point steps. The same figures for every scalar show that the work does not
// depend on it.
struct Ops {
  u64 multiplications = 0;
  u64 additions = 0;
  u64 lookups = 0;  // table entries read by constant-time look-ups
  u64 path = 0xcbf29ce484222325u;
  void Step(u64 code) { path = (path ^ code) * 0x100000001b3u; }
};

// All-ones when the condition holds, else zero.
inline u64 MaskIf(u64 bit) { return u64(0) - (bit & 1); }
inline u64 IsZeroMask(const Fe& a) {
  u64 x = a.v[0] | a.v[1] | a.v[2];
  return ((x | (u64(0) - x)) >> 63) - 1;
}
inline u64 EqualMask(u64 a, u64 b) {
  u64 x = a ^ b;
  return ((x | (u64(0) - x)) >> 63) - 1;
}
inline void Select(Fe& dst, const Fe& src, u64 mask) {
  for (int i = 0; i < 3; ++i) dst.v[i] = (dst.v[i] & ~mask) | (src.v[i] & mask);
}
inline bool Equal(const Fe& a, const Fe& b) { return ((a.v[0] ^ b.v[0]) | (a.v[1] ^ b.v[1]) | (a.v[2] ^ b.v[2])) == 0; }

inline u64 AddCarry(u64 a, u64 b, u64 carryIn, u64& carryOut) {
  u128 s = u128(a) + b + carryIn;
  carryOut = u64(s >> 64);
  return u64(s);
}
inline u64 SubBorrow(u64 a, u64 b, u64 borrowIn, u64& borrowOut) {
  u128 d = u128(a) - b - borrowIn;
  borrowOut = u64(d >> 64) & 1;
  return u64(d);
}

// a - b over three limbs; returns the borrow (1 when a < b).
inline u64 SubRaw(Fe& r, const Fe& a, const Fe& b) {
  u64 borrow = 0;
  for (int i = 0; i < 3; ++i) r.v[i] = SubBorrow(a.v[i], b.v[i], borrow, borrow);
  return borrow;
}

struct Modulus {
  Fe m;
  u64 inv = 0;  // -m^-1 mod 2^64
  Fe one;       // R mod m, R = 2^192
  Fe r2;        // R^2 mod m
  Fe exponent;  // m - 2, for inversion by Fermat's little theorem

  // Odd m of 192 bits or fewer.
  void Set(const Fe& modulus) {
    m = modulus;
    u64 x = 1;
    for (int i = 0; i < 6; ++i) x *= 2 - m.v[0] * x;  // Newton: doubles the correct bits
    inv = u64(0) - x;
    Fe acc;
    acc.v[0] = 1;
    for (int i = 0; i < 384; ++i) {
      AddMod(acc, acc, acc);
      if (i == 191) one = acc;
    }
    r2 = acc;
    Fe two;
    two.v[0] = 2;
    SubRaw(exponent, m, two);
  }

  // r = a + b mod m, for a, b below m.
  void AddMod(Fe& r, const Fe& a, const Fe& b) const {
    Fe s, d;
    u64 carry = 0, borrow = 0;
    for (int i = 0; i < 3; ++i) s.v[i] = AddCarry(a.v[i], b.v[i], carry, carry);
    for (int i = 0; i < 3; ++i) d.v[i] = SubBorrow(s.v[i], m.v[i], borrow, borrow);
    SubBorrow(carry, 0, borrow, borrow);
    Select(s, d, ~MaskIf(borrow));
    r = s;
  }

  void SubMod(Fe& r, const Fe& a, const Fe& b) const {
    Fe d;
    u64 borrow = SubRaw(d, a, b);
    u64 mask = MaskIf(borrow), carry = 0;
    for (int i = 0; i < 3; ++i) d.v[i] = AddCarry(d.v[i], m.v[i] & mask, carry, carry);
    r = d;
  }

  // r = a b / R mod m (CIOS). With a below 2^192 and b below m the result
  // is fully reduced.
  void MontMul(Fe& r, const Fe& a, const Fe& b) const {
    u64 t0 = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    for (int i = 0; i < 3; ++i) {
      u128 x;
      u64 c;
      x = u128(a.v[i]) * b.v[0] + t0;
      t0 = u64(x);
      c = u64(x >> 64);
      x = u128(a.v[i]) * b.v[1] + t1 + c;
      t1 = u64(x);
      c = u64(x >> 64);
      x = u128(a.v[i]) * b.v[2] + t2 + c;
      t2 = u64(x);
      c = u64(x >> 64);
      x = u128(t3) + c;
      t3 = u64(x);
      t4 = u64(x >> 64);
      const u64 q = t0 * inv;
      x = u128(q) * m.v[0] + t0;
      c = u64(x >> 64);
      x = u128(q) * m.v[1] + t1 + c;
      t0 = u64(x);
      c = u64(x >> 64);
      x = u128(q) * m.v[2] + t2 + c;
      t1 = u64(x);
      c = u64(x >> 64);
      x = u128(t3) + c;
      t2 = u64(x);
      t3 = t4 + u64(x >> 64);
    }
    // t3:t2:t1:t0 < 2m: subtract m once unless that borrows.
    Fe t, d;
    t.v[0] = t0;
    t.v[1] = t1;
    t.v[2] = t2;
    u64 borrow = SubRaw(d, t, m);
    SubBorrow(t3, 0, borrow, borrow);
    Select(t, d, ~MaskIf(borrow));
    r = t;
  }

  void ToMont(Fe& r, const Fe& a) const { MontMul(r, a, r2); }
  void FromMont(Fe& r, const Fe& a) const {
    Fe unit;
    unit.v[0] = 1;
    MontMul(r, a, unit);
  }
};

// Arithmetic in one modulus that keeps count of what it does.
struct Field {
  const Modulus& M;
  Ops& ops;

  void Mul(Fe& r, const Fe& a, const Fe& b) {
    ++ops.multiplications;
    M.MontMul(r, a, b);
  }
  void Sqr(Fe& r, const Fe& a) { Mul(r, a, a); }
  void Add(Fe& r, const Fe& a, const Fe& b) {
    ++ops.additions;
    M.AddMod(r, a, b);
  }
  void Sub(Fe& r, const Fe& a, const Fe& b) {
    ++ops.additions;
    M.SubMod(r, a, b);
  }
  void Neg(Fe& r, const Fe& a) { Sub(r, Fe(), a); }

  // a^(m-2) = a^-1 (0 for 0), in Montgomery form. The exponent is public, so
  // its 4-bit windows may index the table directly.
  void Invert(Fe& r, const Fe& a) {
    ops.Step(6);
    Fe table[16];
    table[0] = M.one;
    table[1] = a;
    for (int i = 2; i < 16; ++i) Mul(table[i], table[i - 1], a);
    Fe acc = M.one;
    for (int w = 47; w >= 0; --w) {
      for (int s = 0; s < 4; ++s) Sqr(acc, acc);
      unsigned nibble = unsigned(M.exponent.v[w / 16] >> (4 * (w % 16))) & 15;
      Mul(acc, acc, table[nibble]);
    }
    r = acc;
  }
};

}  // namespace pellam::ecc_internal
