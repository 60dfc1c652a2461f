#include "wapi/Ecc.h"

#include <cstring>

#include "platform/Win32.h"
#include "wapi/EccField.h"
#include "wapi/Sha256.h"
#include "wapi/PerThread.h"

namespace pellam {
namespace {

using Big = ecc_bigint;

// ---------------------------------------------------------------- integers

void Normalize(Big& a) {
  while (a.length > 0 && a.digit[a.length - 1] == 0) --a.length;
}

bool IsZero(const Big& a) {
  for (uint32_t i = 0; i < a.length; ++i)
    if (a.digit[i]) return false;
  return true;
}

Big FromWord(uint32_t w) {
  Big r;
  r.digit[0] = w;
  r.length = w ? 1 : 0;
  return r;
}

Big FromHex(const char* hex) {
  Big r;
  size_t n = std::strlen(hex);
  int bit = 0;
  for (size_t i = n; i-- > 0;) {
    char c = hex[i];
    int v = c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
    r.digit[bit / 32] |= uint32_t(v) << (bit % 32);
    bit += 4;
  }
  r.length = uint32_t((bit + 31) / 32);
  Normalize(r);
  return r;
}

int Compare(const Big& a, const Big& b) {
  uint32_t la = a.length, lb = b.length;
  while (la > 0 && a.digit[la - 1] == 0) --la;
  while (lb > 0 && b.digit[lb - 1] == 0) --lb;
  if (la != lb) return la < lb ? -1 : 1;
  for (uint32_t i = la; i-- > 0;)
    if (a.digit[i] != b.digit[i]) return a.digit[i] < b.digit[i] ? -1 : 1;
  return 0;
}

uint32_t BitLength(const Big& a) {
  for (uint32_t i = a.length; i-- > 0;)
    if (a.digit[i]) return i * 32 + 32 - uint32_t(__builtin_clz(a.digit[i]));
  return 0;
}

// Long division (normalised divisor, quotient digits estimated from the top
// two dividend digits and corrected). Either output may be null.
void DivMod(const Big& u, const Big& v, Big* quotient, Big* remainder) {
  Big a = u, b = v;
  Normalize(a);
  Normalize(b);
  if (b.length == 0) return;  // never divides by zero: callers pass p or n
  if (Compare(a, b) < 0) {
    if (quotient) *quotient = Big();
    if (remainder) *remainder = a;
    return;
  }
  const uint32_t m = a.length, n = b.length;
  Big q;
  if (n == 1) {
    uint64_t rem = 0;
    for (uint32_t i = m; i-- > 0;) {
      uint64_t cur = (rem << 32) | a.digit[i];
      q.digit[i] = uint32_t(cur / b.digit[0]);
      rem = cur % b.digit[0];
    }
    q.length = m;
    Normalize(q);
    if (quotient) *quotient = q;
    if (remainder) *remainder = FromWord(uint32_t(rem));
    return;
  }
  const int s = __builtin_clz(b.digit[n - 1]);
  uint32_t vn[kEccMaxDigits] = {};
  uint32_t un[kEccMaxDigits + 1] = {};
  for (uint32_t i = n - 1; i > 0; --i)
    vn[i] = (b.digit[i] << s) | (s ? uint32_t(uint64_t(b.digit[i - 1]) >> (32 - s)) : 0);
  vn[0] = b.digit[0] << s;
  un[m] = s ? uint32_t(uint64_t(a.digit[m - 1]) >> (32 - s)) : 0;
  for (uint32_t i = m - 1; i > 0; --i)
    un[i] = (a.digit[i] << s) | (s ? uint32_t(uint64_t(a.digit[i - 1]) >> (32 - s)) : 0);
  un[0] = a.digit[0] << s;

  const uint64_t base = uint64_t(1) << 32;
  for (int j = int(m - n); j >= 0; --j) {
    uint64_t num = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
    uint64_t qhat = num / vn[n - 1];
    uint64_t rhat = num % vn[n - 1];
    while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= base) break;
    }
    int64_t borrow = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint64_t p = qhat * vn[i];
      int64_t t = int64_t(un[i + j]) - borrow - int64_t(p & 0xFFFFFFFFu);
      un[i + j] = uint32_t(t);
      borrow = int64_t(p >> 32) - (t >> 32);
    }
    int64_t t = int64_t(un[j + n]) - borrow;
    un[j + n] = uint32_t(t);
    q.digit[j] = uint32_t(qhat);
    if (t < 0) {
      q.digit[j] -= 1;
      uint64_t carry = 0;
      for (uint32_t i = 0; i < n; ++i) {
        uint64_t sum = uint64_t(un[i + j]) + vn[i] + carry;
        un[i + j] = uint32_t(sum);
        carry = sum >> 32;
      }
      un[j + n] = uint32_t(uint64_t(un[j + n]) + carry);
    }
  }
  q.length = m - n + 1;
  Normalize(q);
  if (quotient) *quotient = q;
  if (remainder) {
    Big r;
    for (uint32_t i = 0; i < n; ++i)
      r.digit[i] = (un[i] >> s) | (s ? uint32_t(uint64_t(un[i + 1]) << (32 - s)) : 0);
    r.length = n;
    Normalize(r);
    *remainder = r;
  }
}

void Mod(const Big& a, const Big& m, Big* r) { DivMod(a, m, nullptr, r); }

// ------------------------------------------------------------------ curve

using namespace ecc_internal;

struct Jac {
  Fe X, Y, Z;  // Montgomery form; Z = 0 is the point at infinity
};
struct Aff {
  Fe x, y;  // Montgomery form, never the point at infinity
};

void Select(Jac& dst, const Jac& src, u64 mask) {
  Select(dst.X, src.X, mask);
  Select(dst.Y, src.Y, mask);
  Select(dst.Z, src.Z, mask);
}

constexpr int kCombSize = 128;
constexpr int kBaseOddSize = 32;  // G, 3G, ..., 63G for the public half of verification

struct Curve {
  Big p, a, b, n;
  ecc_affine_point G;
  // Sum of 2^(32 j) G over the bits j of i, and 2^16 times that from 64 on, as
  // the module's integers; combM below is the same table in the form the
  // multiplication adds.
  ecc_affine_point ecc_comb_table[kCombSize];
  Modulus P, N;
  Fe aM, bM;
  Aff gM;
  Aff combM[kCombSize];  // entry 0 and 64 (never added) hold G, so every slot is a point
  Aff baseOdd[kBaseOddSize];
};

Curve g_curve;
pellam::PerThread<ecc_op_trace>& TraceSlot() {
  static pellam::PerThread<ecc_op_trace> slot;
  return slot;
}

// Hands one public operation's record to the test hook, when one is set.
void Report(const Ops& ops) {
  if (ecc_op_trace* trace = TraceSlot().Get()) {
    trace->multiplications += ops.multiplications;
    trace->additions += ops.additions;
    trace->lookups += ops.lookups;
    trace->path = (trace->path ^ ops.path) * 0x100000001b3u;
  }
}

Fe ToFe(const Big& a) {
  Fe r;
  for (uint32_t i = 0; i < 6 && i < a.length; ++i) r.v[i / 2] |= u64(a.digit[i]) << (32 * (i % 2));
  return r;
}

// The first six digits of a digit array (missing ones are zero); the count is
// only the array's extent, so a value's leading zeros change nothing here.
Fe FeFromDigits(const uint32_t* digits, uint32_t count) {
  Fe r;
  for (uint32_t i = 0; i < 6 && i < count; ++i) r.v[i / 2] |= u64(digits[i]) << (32 * (i % 2));
  return r;
}

Big ToBig(const Fe& a) {
  Big r;
  for (int i = 0; i < 6; ++i) r.digit[i] = uint32_t(a.v[i / 2] >> (32 * (i % 2)));
  r.length = 6;
  Normalize(r);
  return r;
}

Field FieldP(Ops& ops) { return Field{g_curve.P, ops}; }
Field FieldN(Ops& ops) { return Field{g_curve.N, ops}; }

// a mod m for a below 2^192 and m above 2^191 (one subtraction at most).
Fe ReduceOnce(const Fe& a, const Fe& m) {
  Fe d, r = a;
  u64 borrow = SubRaw(d, a, m);
  Select(r, d, ~MaskIf(borrow));
  return r;
}

Jac Infinity(const Field& f) {
  Jac r;
  r.X = f.M.one;
  r.Y = f.M.one;
  return r;
}

Jac FromAff(const Field& f, const Aff& q) { return Jac{q.x, q.y, f.M.one}; }

// 2P for a general a: M = 3X^2 + aZ^4, Z' = 2YZ, S = 4XY^2, X' = M^2 - 2S,
// Y' = M(S - X') - 8Y^4. Infinity and points with Y = 0 come out with Z' = 0.
void Double(Field& f, Jac& R, const Jac& P) {
  f.ops.Step(1);
  Fe XX, YY, ZZ, t, M, S, X3, Y3, Z3;
  f.Sqr(XX, P.X);
  f.Sqr(YY, P.Y);
  f.Sqr(ZZ, P.Z);
  f.Sqr(t, ZZ);
  f.Mul(t, g_curve.aM, t);
  f.Add(M, XX, XX);
  f.Add(M, M, XX);
  f.Add(M, M, t);
  f.Mul(S, P.X, YY);
  f.Add(S, S, S);
  f.Add(S, S, S);
  f.Mul(Z3, P.Y, P.Z);
  f.Add(Z3, Z3, Z3);
  f.Sqr(X3, M);
  f.Sub(X3, X3, S);
  f.Sub(X3, X3, S);
  f.Sqr(YY, YY);
  f.Add(YY, YY, YY);
  f.Add(YY, YY, YY);
  f.Add(YY, YY, YY);  // 8Y^4
  f.Sub(t, S, X3);
  f.Mul(t, M, t);
  f.Sub(Y3, t, YY);
  R.X = X3;
  R.Y = Y3;
  R.Z = Z3;
}

// P + q with q affine. The general formulas fail in three cases: P at
// infinity, P = q (H = r = 0, where the doubling formulas apply) and a skipped
// addition. All three results are computed every time and the right one is
// chosen by masks afterwards, so every call does the same work: inside a
// secret-scalar multiplication, P = q means the partial sum met a table entry,
// and taking another path there would tell so. P = -q needs nothing: H = 0
// gives Z = 0.
void AddMixed(Field& f, Jac& R, const Jac& P, const Aff& q, u64 skipMask = 0) {
  f.ops.Step(2);
  Fe Z1Z1, U2, S2, H, r, HH, HHH, V, t, u;
  f.Sqr(Z1Z1, P.Z);
  f.Mul(U2, q.x, Z1Z1);
  f.Mul(t, P.Z, Z1Z1);
  f.Mul(S2, q.y, t);
  f.Sub(H, U2, P.X);
  f.Sub(r, S2, P.Y);
  f.Sqr(HH, H);
  f.Mul(HHH, H, HH);
  f.Mul(V, P.X, HH);
  Jac out;
  f.Sqr(out.X, r);
  f.Sub(out.X, out.X, HHH);
  f.Sub(out.X, out.X, V);
  f.Sub(out.X, out.X, V);
  f.Sub(t, V, out.X);
  f.Mul(t, r, t);
  f.Mul(u, P.Y, HHH);
  f.Sub(out.Y, t, u);
  f.Mul(out.Z, P.Z, H);
  const Jac lone = FromAff(f, q);
  Jac twice;
  Double(f, twice, lone);
  const u64 atInfinity = IsZeroMask(P.Z);
  const u64 same = IsZeroMask(H) & IsZeroMask(r) & ~atInfinity;
  Select(out, twice, same);
  Select(out, lone, atInfinity);
  Select(out, P, skipMask);
  R = out;
}

// P + Q, both Jacobian; infinity on either side and P = Q are chosen by masks
// as above.
void AddJac(Field& f, Jac& R, const Jac& P, const Jac& Q) {
  f.ops.Step(3);
  Fe Z1Z1, Z2Z2, U1, U2, S1, S2, H, r, HH, HHH, V, t, u;
  f.Sqr(Z1Z1, P.Z);
  f.Sqr(Z2Z2, Q.Z);
  f.Mul(U1, P.X, Z2Z2);
  f.Mul(U2, Q.X, Z1Z1);
  f.Mul(t, Q.Z, Z2Z2);
  f.Mul(S1, P.Y, t);
  f.Mul(t, P.Z, Z1Z1);
  f.Mul(S2, Q.Y, t);
  f.Sub(H, U2, U1);
  f.Sub(r, S2, S1);
  f.Sqr(HH, H);
  f.Mul(HHH, H, HH);
  f.Mul(V, U1, HH);
  Jac out;
  f.Sqr(out.X, r);
  f.Sub(out.X, out.X, HHH);
  f.Sub(out.X, out.X, V);
  f.Sub(out.X, out.X, V);
  f.Sub(t, V, out.X);
  f.Mul(t, r, t);
  f.Mul(u, S1, HHH);
  f.Sub(out.Y, t, u);
  f.Mul(t, P.Z, Q.Z);
  f.Mul(out.Z, t, H);
  Jac twice;
  Double(f, twice, P);
  const u64 pInfinity = IsZeroMask(P.Z), qInfinity = IsZeroMask(Q.Z);
  const u64 same = IsZeroMask(H) & IsZeroMask(r) & ~pInfinity & ~qInfinity;
  Select(out, twice, same);
  Select(out, Q, pInfinity);
  Select(out, P, qInfinity);
  R = out;
}

// Affine coordinates, still in Montgomery form; false for the point at
// infinity.
bool ToAffineM(Field& f, const Jac& P, Aff* out) {
  f.ops.Step(5);
  Fe zi, zi2, zi3;
  f.Invert(zi, P.Z);
  f.Sqr(zi2, zi);
  f.Mul(zi3, zi2, zi);
  f.Mul(out->x, P.X, zi2);
  f.Mul(out->y, P.Y, zi3);
  return IsZeroMask(P.Z) == 0;
}

// Affine coordinates in normal form; false for the point at infinity.
bool ToAffine(Field& f, const Jac& P, Fe* x, Fe* y) {
  Aff a;
  const bool finite = ToAffineM(f, P, &a);
  f.M.FromMont(*x, a.x);
  f.M.FromMont(*y, a.y);
  return finite;
}

// q, 3q, 5q, ... : the first `size` odd multiples, for the windowed
// multiplications.
void OddMultiples(Field& f, const Aff& q, Jac* table, int size) {
  Jac twice;
  table[0] = FromAff(f, q);
  Double(f, twice, table[0]);
  for (int i = 1; i < size; ++i) AddJac(f, table[i], table[i - 1], twice);
}

ecc_affine_point ToPublicPoint(const Aff& q, const Modulus& P) {
  ecc_affine_point r;
  Fe x, y;
  P.FromMont(x, q.x);
  P.FromMont(y, q.y);
  r.x = ToBig(x);
  r.y = ToBig(y);
  r.infinity = 0;
  return r;
}

// Reads every entry and keeps the one at `index`, so the memory touched does
// not tell which one it was.
template <class Point>
void Lookup(Ops& ops, Point& out, const Point* table, int size, u64 index) {
  ops.Step(4);
  ops.lookups += u64(size);
  out = Point();
  constexpr int kWords = int(sizeof(Point) / sizeof(u64));
  u64* dst = reinterpret_cast<u64*>(&out);
  for (int e = 0; e < size; ++e) {
    const u64 mask = EqualMask(u64(e), index);
    const u64* src = reinterpret_cast<const u64*>(&table[e]);
    for (int w = 0; w < kWords; ++w) dst[w] |= src[w] & mask;
  }
}

bool OnCurve(Field& f, const Fe& x, const Fe& y) {
  const Fe& p = g_curve.P.m;
  Fe d;
  if (!SubRaw(d, x, p) || !SubRaw(d, y, p)) return false;  // not below p
  Fe xm, ym, y2, rhs, t;
  f.M.ToMont(xm, x);
  f.M.ToMont(ym, y);
  f.Sqr(y2, ym);
  f.Sqr(t, xm);
  f.Add(t, t, g_curve.aM);
  f.Mul(rhs, t, xm);
  f.Add(rhs, rhs, g_curve.bM);
  return Equal(y2, rhs);
}

// k G by the two-table comb: 16 doublings and 32 additions for every k, each
// table entry fetched by a full scan. An all-zero index still adds (the
// result is then discarded by mask), so the work is the same for every k.
Jac MultiplyBase(Field& f, const Fe& k) {
  Jac R = Infinity(f);
  for (int i = 16; i >= 1; --i) {
    Double(f, R, R);
    u64 index1 = 0, index2 = 0;
    for (int j = 0; j < 6; ++j) {
      const u64 digit = (k.v[j / 2] >> (32 * (j % 2))) & 0xFFFFFFFFu;
      index1 |= ((digit >> (i - 1)) & 1) << j;
      index2 |= ((digit >> (i + 15)) & 1) << j;
    }
    Aff t;
    Lookup(f.ops, t, g_curve.combM, 64, index1);
    AddMixed(f, R, R, t, EqualMask(index1, 0));
    Lookup(f.ops, t, g_curve.combM + 64, 64, index2);
    AddMixed(f, R, R, t, EqualMask(index2, 0));
  }
  return R;
}

constexpr int kWindow = 4;
constexpr int kWindowTable = 1 << (kWindow - 1);  // Q, 3Q, ..., 15Q
constexpr int kWindowDigits = 47;                 // 4-bit digits below the top one: 188 bits

// k Q for a secret k below n: signed odd 4-bit windows with no zero digit, so
// every window costs four doublings and one addition of a table entry fetched
// by a full scan. An even k is replaced by n - k and the result negated, as
// the recoding needs an odd scalar.
Jac MultiplyPoint(Field& f, const Fe& k, const Aff& q) {
  const u64 even = MaskIf(~k.v[0]);
  Fe odd = k, flipped;
  SubRaw(flipped, g_curve.N.m, k);
  Select(odd, flipped, even);

  // odd = sum d_i 16^i with odd d_i in [-15, 15]: d = (k mod 32) - 16, then
  // k := (k - d) / 16, which is (k >> 4) with its lowest bit set.
  int digits[kWindowDigits + 1];
  Fe rest = odd;
  for (int i = 0; i < kWindowDigits; ++i) {
    digits[i] = int(rest.v[0] & 31) - 16;
    rest.v[0] = (rest.v[0] >> 4) | (rest.v[1] << 60) | 1;
    rest.v[1] = (rest.v[1] >> 4) | (rest.v[2] << 60);
    rest.v[2] >>= 4;
  }
  digits[kWindowDigits] = int(rest.v[0]);  // odd, at most 15 for k below 2^192

  Jac table[kWindowTable];
  OddMultiples(f, q, table, kWindowTable);

  Jac R;
  Lookup(f.ops, R, table, kWindowTable, u64(digits[kWindowDigits] >> 1));
  for (int i = kWindowDigits - 1; i >= 0; --i) {
    for (int s = 0; s < kWindow; ++s) Double(f, R, R);
    const u64 negative = u64(uint32_t(digits[i]) >> 31);
    const u64 magnitude = u64((digits[i] ^ -int(negative)) + int(negative));
    Jac t;
    Lookup(f.ops, t, table, kWindowTable, magnitude >> 1);
    Fe minusY;
    f.Neg(minusY, t.Y);
    Select(t.Y, minusY, MaskIf(negative));
    AddJac(f, R, R, t);
  }
  Fe minusY;
  f.Neg(minusY, R.Y);
  Select(R.Y, minusY, even);
  return R;
}

// Width-w non-adjacent form of a public scalar, least significant digit first.
int Wnaf(const Fe& k, int w, int8_t* out, int room) {
  u64 v[4] = {k.v[0], k.v[1], k.v[2], 0};
  const int64_t full = int64_t(1) << w, half = full >> 1;
  int count = 0;
  while ((v[0] | v[1] | v[2] | v[3]) != 0 && count < room) {
    int64_t d = 0;
    if (v[0] & 1) {
      d = int64_t(v[0] & u64(full - 1));
      if (d >= half) d -= full;
      // v -= d
      u64 borrow = 0, carry = 0;
      if (d > 0) {
        v[0] = SubBorrow(v[0], u64(d), 0, borrow);
        for (int i = 1; i < 4; ++i) v[i] = SubBorrow(v[i], 0, borrow, borrow);
      } else {
        v[0] = AddCarry(v[0], u64(-d), 0, carry);
        for (int i = 1; i < 4; ++i) v[i] = AddCarry(v[i], 0, carry, carry);
      }
    }
    out[count++] = int8_t(d);
    for (int i = 0; i < 3; ++i) v[i] = (v[i] >> 1) | (v[i + 1] << 63);
    v[3] >>= 1;
  }
  return count;
}

// u1 G + u2 Q for public u1, u2 (verification): both width-w NAFs walked in
// one pass, G's odd multiples from the table made at start-up.
Jac MultiplyTwo(Field& f, const Fe& u1, const Fe& u2, const Aff& q) {
  constexpr int kRoom = 200;
  int8_t n1[kRoom] = {}, n2[kRoom] = {};
  const int c1 = Wnaf(u1, 7, n1, kRoom);
  const int c2 = Wnaf(u2, 5, n2, kRoom);
  Jac table[kWindowTable];
  OddMultiples(f, q, table, kWindowTable);
  Jac R = Infinity(f);
  for (int i = (c1 > c2 ? c1 : c2) - 1; i >= 0; --i) {
    Double(f, R, R);
    if (int d = n1[i]) {
      Aff t = g_curve.baseOdd[(d < 0 ? -d : d) >> 1];
      if (d < 0) f.Neg(t.y, t.y);
      AddMixed(f, R, R, t);
    }
    if (int d = n2[i]) {
      Jac t = table[(d < 0 ? -d : d) >> 1];
      if (d < 0) f.Neg(t.Y, t.Y);
      AddJac(f, R, R, t);
    }
  }
  return R;
}

void InitCurve() {
  Curve& c = g_curve;
  c.p = FromHex("BDB6F4FE3E8B1D9E0DA8C0D46F4C318CEFE4AFE3B6B8551F");
  c.a = FromHex("BB8E5E8FBC115E139FE6A814FE48AAA6F0ADA1AA5DF91985");
  c.b = FromHex("1854BEBDC31B21B7AEFC80AB0ECD10D5B1B3308E6DBF11C1");
  c.G.x = FromHex("4AD5F7048DE709AD51236DE65E4D4B482C836DC6E4106640");
  c.G.y = FromHex("02BB3A02D4AAADACAE24817A4CA3A1B014B5270432DB27D2");
  c.G.infinity = 0;
  c.n = FromHex("BDB6F4FE3E8B1D9E0DA8C0D40FC962195DFAE76F56564677");
  c.P.Set(ToFe(c.p));
  c.N.Set(ToFe(c.n));
  c.P.ToMont(c.aM, ToFe(c.a));
  c.P.ToMont(c.bM, ToFe(c.b));
  c.P.ToMont(c.gM.x, ToFe(c.G.x));
  c.P.ToMont(c.gM.y, ToFe(c.G.y));

  Ops ops;
  Field f = FieldP(ops);
  // Base points 2^(32 j) G for the six digits of a scalar.
  Aff base[6];
  base[0] = c.gM;
  for (int j = 1; j < 6; ++j) {
    Jac P = FromAff(f, base[j - 1]);
    for (int k = 0; k < 32; ++k) Double(f, P, P);
    ToAffineM(f, P, &base[j]);
  }
  c.combM[0] = c.combM[64] = c.gM;
  c.ecc_comb_table[0] = c.ecc_comb_table[64] = ecc_affine_point();
  for (int i = 1; i < 64; ++i) {
    Jac sum = Infinity(f);
    for (int j = 0; j < 6; ++j)
      if (i & (1 << j)) AddMixed(f, sum, sum, base[j]);
    ToAffineM(f, sum, &c.combM[i]);
    for (int k = 0; k < 16; ++k) Double(f, sum, sum);
    ToAffineM(f, sum, &c.combM[64 + i]);
    c.ecc_comb_table[i] = ToPublicPoint(c.combM[i], c.P);
    c.ecc_comb_table[64 + i] = ToPublicPoint(c.combM[64 + i], c.P);
  }
  Jac odd[kBaseOddSize];
  OddMultiples(f, c.gM, odd, kBaseOddSize);
  c.baseOdd[0] = c.gM;
  for (int i = 1; i < kBaseOddSize; ++i) ToAffineM(f, odd[i], &c.baseOdd[i]);
}

// A function's static rather than std::call_once, whose callable travels in
// the C++ runtime's thread-local variables.
void EnsureCurve() {
  static const bool ready = (InitCurve(), true);
  (void)ready;
}

// A draw of k uniformly from [1, n - 1] straight into limbs: candidates that
// fall outside are thrown away, so only discarded values affect the time.
bool RandomNonce(Fe* k) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    uint8_t bytes[24];
    if (!ecc_random_bytes(bytes, 24)) return false;
    Fe v;
    for (int i = 0; i < 24; ++i) v.v[(23 - i) / 8] |= u64(bytes[i]) << (8 * ((23 - i) % 8));
    Fe d;
    const bool below = SubRaw(d, v, g_curve.N.m) != 0;
    const bool zero = IsZeroMask(v) != 0;
    if (below && !zero) {
      *k = v;
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------- encodings

Big FromDigits(const uint32_t* digits, uint32_t count) {
  Big r;
  if (count > kEccMaxDigits) count = kEccMaxDigits;
  for (uint32_t i = 0; i < count; ++i) r.digit[i] = digits[i];
  r.length = count;
  Normalize(r);
  return r;
}

Big FromBytes(const uint8_t* bytes, uint32_t count) {
  Big r;
  uint32_t digits[kEccMaxDigits] = {}, n = 0;
  ecc_bytes_to_digits(bytes, count, digits, &n);
  r = FromDigits(digits, n);
  return r;
}

void ToFixedBytes(const Big& v, uint8_t* out, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t byteIndex = size - 1 - i;  // from the least significant end
    uint32_t d = byteIndex / 4;
    out[i] = d < v.length ? uint8_t(v.digit[d] >> (8 * (byteIndex % 4))) : 0;
  }
}

void FeToBytes(const Fe& v, uint8_t out[24]) {
  for (int i = 0; i < 24; ++i) out[i] = uint8_t(v.v[(23 - i) / 8] >> (8 * ((23 - i) % 8)));
}

// A peer's point or a certificate's key is trusted only once it is a point
// of this curve with coordinates below p: a point off the curve would let the
// peer steer the computation into a weak group. (0, 0), the encoding of the
// point at infinity, is not on the curve (b is not 0).
bool PeerPoint(Field& f, const ecc_public_key* key, Aff* out) {
  const Fe x = FeFromDigits(key->x, kEccDigits), y = FeFromDigits(key->y, kEccDigits);
  if (!OnCurve(f, x, y)) return false;
  f.M.ToMont(out->x, x);
  f.M.ToMont(out->y, y);
  return true;
}

void WritePublicKey(const Fe& x, const Fe& y, bool finite, ecc_public_key* key) {
  for (int i = 0; i < kEccDigits; ++i) {
    key->x[i] = finite ? uint32_t(x.v[i / 2] >> (32 * (i % 2))) : 0;
    key->y[i] = finite ? uint32_t(y.v[i / 2] >> (32 * (i % 2))) : 0;
  }
}

// d as limbs when it is below n. Only the answer, which the caller reports
// anyway, depends on d's value.
bool ScalarBelowOrder(const uint32_t* d, uint32_t count, Fe* k) {
  if (count > uint32_t(kEccMaxDigits)) return false;
  uint32_t high = 0;
  for (uint32_t i = kEccDigits; i < count; ++i) high |= d[i];
  *k = FeFromDigits(d, count);
  Fe t;
  const bool below = SubRaw(t, *k, g_curve.N.m) != 0;
  return (high == 0) & below;
}

// Whether R.x mod n = r. The point at infinity counts as x = 0, which no r
// in range equals. x is below p and p < 2n, so x = r or x = r + n; both are
// tested as X = x Z^2, which spares inverting Z.
int MatchesR(Field& f, const Jac& R, const Fe& r) {
  if (IsZeroMask(R.Z)) return 0;
  const Modulus& P = f.M;
  Fe zz, candidate, rz;
  f.Sqr(zz, R.Z);
  P.ToMont(candidate, r);
  f.Mul(rz, candidate, zz);
  if (Equal(rz, R.X)) return 1;
  Fe plusN, below;
  u64 carry = 0;
  for (int i = 0; i < 3; ++i) plusN.v[i] = AddCarry(r.v[i], g_curve.N.m.v[i], carry, carry);
  if (carry || !SubRaw(below, plusN, P.m)) return 0;
  P.ToMont(candidate, plusN);
  f.Mul(rz, candidate, zz);
  return Equal(rz, R.X) ? 1 : 0;
}

}  // namespace

// ------------------------------------------------------------ public API

int ecc_init_curve() {
  EnsureCurve();
  return 1;
}

const ecc_bigint& ecc_prime() {
  EnsureCurve();
  return g_curve.p;
}
const ecc_bigint& ecc_order() {
  EnsureCurve();
  return g_curve.n;
}
const ecc_affine_point& ecc_base_point() {
  EnsureCurve();
  return g_curve.G;
}
const ecc_affine_point& ecc_comb_entry(int index) {
  EnsureCurve();
  return g_curve.ecc_comb_table[index & 127];
}

bool ecc_point_on_curve(const ecc_bigint& x, const ecc_bigint& y) {
  EnsureCurve();
  if (Compare(x, g_curve.p) >= 0 || Compare(y, g_curve.p) >= 0) return false;
  Ops ops;
  Field f = FieldP(ops);
  return OnCurve(f, ToFe(x), ToFe(y));
}

void ecc_record_operations(ecc_op_trace* trace) { TraceSlot().Set(trace); }

bool ecc_add_step(const ecc_public_key* p, uint32_t pScale, const ecc_public_key* q, uint32_t qScale, bool affineQ,
                  ecc_public_key* sum) {
  EnsureCurve();
  Ops setupOps, ops;
  Field setup = FieldP(setupOps), f = FieldP(ops);
  const Modulus& P = g_curve.P;
  auto affine = [&](const ecc_public_key* key) {
    Aff a;
    P.ToMont(a.x, FeFromDigits(key->x, kEccDigits));
    P.ToMont(a.y, FeFromDigits(key->y, kEccDigits));
    return a;
  };
  auto scaled = [&](const ecc_public_key* key, uint32_t scale) {
    if (!key) return Infinity(setup);
    const Aff a = affine(key);
    Fe z, zz, zzz;
    P.ToMont(z, FeFromDigits(&scale, 1));
    setup.Sqr(zz, z);
    setup.Mul(zzz, zz, z);
    Jac j;
    setup.Mul(j.X, a.x, zz);
    setup.Mul(j.Y, a.y, zzz);
    j.Z = z;
    return j;
  };
  const Jac left = scaled(p, pScale);
  Jac R;
  if (affineQ)
    AddMixed(f, R, left, affine(q));
  else
    AddJac(f, R, left, scaled(q, qScale));
  Report(ops);
  Fe x, y;
  const bool finite = ToAffine(setup, R, &x, &y);
  WritePublicKey(x, y, finite, sum);
  return finite;
}

int ecc_bytes_to_digits(const uint8_t* bytes, uint32_t byteCount, uint32_t* digits, uint32_t* digitCount) {
  uint32_t count = (byteCount + 3) / 4;
  for (uint32_t i = 0; i < count; ++i) digits[i] = 0;
  for (uint32_t i = 0; i < byteCount; ++i) {
    uint32_t fromEnd = byteCount - 1 - i;
    digits[fromEnd / 4] |= uint32_t(bytes[i]) << (8 * (fromEnd % 4));
  }
  while (count > 0 && digits[count - 1] == 0) --count;
  *digitCount = count;
  return 0;
}

int ecc_digits_to_bytes(const uint32_t* digits, uint32_t digitCount, uint32_t room, uint32_t* length,
                        uint8_t* bytes) {
  if (digitCount == 0) {
    *length = 0;
    return 0;
  }
  uint32_t top = digits[digitCount - 1];
  uint32_t topBytes = top >> 24 ? 4 : top >> 16 ? 3 : top >> 8 ? 2 : 1;
  uint32_t total = topBytes + 4 * (digitCount - 1);
  if (total > room) return 5;
  uint32_t at = 0;
  for (uint32_t b = topBytes; b-- > 0;) bytes[at++] = uint8_t(top >> (8 * b));
  for (uint32_t d = digitCount - 1; d-- > 0;)
    for (int b = 3; b >= 0; --b) bytes[at++] = uint8_t(digits[d] >> (8 * b));
  *length = total;
  return 0;
}

int ecc_decode_public_key(const uint8_t* bytes, uint32_t length, ecc_public_key* out) {
  if (length != 48) return 5;
  uint32_t n = 0;
  uint32_t tmp[kEccMaxDigits] = {};
  ecc_bytes_to_digits(bytes, 24, tmp, &n);
  for (int i = 0; i < kEccDigits; ++i) out->x[i] = tmp[i];
  std::memset(tmp, 0, sizeof(tmp));
  ecc_bytes_to_digits(bytes + 24, 24, tmp, &n);
  for (int i = 0; i < kEccDigits; ++i) out->y[i] = tmp[i];
  return 0;
}

int ecc_encode_public_key(const ecc_public_key* key, uint32_t room, uint32_t* length, uint8_t* bytes) {
  if (room < 48) return 5;
  ToFixedBytes(FromDigits(key->x, kEccDigits), bytes, 24);
  ToFixedBytes(FromDigits(key->y, kEccDigits), bytes + 24, 24);
  *length = 48;
  return 0;
}

void ecc_alloc_public_key(ecc_public_key* key) {
  key->x = new uint32_t[kEccDigits]();
  key->y = new uint32_t[kEccDigits]();
}

void ecc_free_public_key(ecc_public_key* key) {
  delete[] key->x;
  delete[] key->y;
  key->x = key->y = nullptr;
}

int ecc_public_key_from_private(const uint32_t* d, uint32_t digitCount, ecc_public_key* out) {
  EnsureCurve();
  Fe k;
  if (!ScalarBelowOrder(d, digitCount, &k)) return 0;
  Ops ops;
  Field f = FieldP(ops);
  Fe x, y;
  const bool finite = ToAffine(f, MultiplyBase(f, k), &x, &y);
  WritePublicKey(x, y, finite, out);
  Report(ops);
  return 1;
}

int ecc_shared_point(const uint32_t* d, const uint32_t* digitCount, const ecc_public_key* peer,
                     ecc_public_key* out) {
  EnsureCurve();
  Fe k;
  if (!ScalarBelowOrder(d, *digitCount, &k)) return 0;
  Ops ops;
  Field f = FieldP(ops);
  Aff q;
  if (!PeerPoint(f, peer, &q)) return 0;
  Fe x, y;
  const bool finite = ToAffine(f, MultiplyPoint(f, k, q), &x, &y);
  WritePublicKey(x, y, finite, out);
  Report(ops);
  return 1;
}

void ecc_message_digest(const uint8_t* message, uint32_t messageLength, ecc_bigint* e) {
  EnsureCurve();
  uint8_t digest[32];
  Sha256Digest(message, messageLength, digest);
  // The whole digest is reduced modulo n, not cut to its leftmost 192 bits.
  Big value;
  sha256_to_bigint(digest, &value);
  Mod(value, g_curve.n, e);
}

void sha256_to_bigint(const uint8_t digest[32], ecc_bigint* out) { *out = FromBytes(digest, 32); }

bool ecc_random_bytes(uint8_t* out, uint32_t length) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
  BOOL ok = CryptGenRandom(provider, length, out);
  CryptReleaseContext(provider, 0);
  return ok != FALSE;
}

bool ecc_random_below(const ecc_bigint& bound, ecc_bigint* out) {
  uint32_t bytes = (BitLength(bound) + 7) / 8;
  uint32_t excess = bytes * 8 - BitLength(bound);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    uint8_t buffer[4 * kEccMaxDigits];
    if (!ecc_random_bytes(buffer, bytes)) return false;
    buffer[0] &= uint8_t(0xFF >> excess);
    Big k = FromBytes(buffer, bytes);
    if (!IsZero(k) && Compare(k, bound) < 0) {
      *out = k;
      return true;
    }
  }
  return false;
}

int ecc_sign(uint8_t* signature, const uint8_t* message, uint32_t messageLength, const uint32_t* d,
             uint32_t digitCount) {
  EnsureCurve();
  const Modulus& N = g_curve.N;
  // A key is below n: a larger d is no key of this curve, and signing with
  // d mod n would hide that from the caller.
  Fe key;
  if (!ScalarBelowOrder(d, digitCount, &key)) return 0;
  Big e;
  ecc_message_digest(message, messageLength, &e);
  Ops ops;
  Field fp = FieldP(ops), fn = FieldN(ops);
  Fe eM, dM;
  N.ToMont(eM, ToFe(e));
  N.ToMont(dM, key);
  for (;;) {
    Fe k;
    if (!RandomNonce(&k)) return 0;
    Fe x, y;
    const bool finite = ToAffine(fp, MultiplyBase(fp, k), &x, &y);
    const Fe r = ReduceOnce(x, N.m);  // x < p < 2n
    if (!finite || IsZeroMask(r)) continue;
    // s = k^-1 (e + d r) mod n
    Fe rM, sum, kM, kInverse, s;
    N.ToMont(rM, r);
    fn.Mul(sum, dM, rM);
    fn.Add(sum, eM, sum);
    N.ToMont(kM, k);
    fn.Invert(kInverse, kM);
    fn.Mul(s, kInverse, sum);
    N.FromMont(s, s);
    if (IsZeroMask(s)) continue;
    FeToBytes(r, signature);
    FeToBytes(s, signature + 24);
    Report(ops);
    return 48;
  }
}

int ecc_verify(const uint8_t* message, uint32_t messageLength, const uint8_t* signature, uint32_t signatureLength,
               const ecc_public_key* q) {
  EnsureCurve();
  const Big& n = g_curve.n;
  uint32_t half = signatureLength / 2;
  if (half == 0 || half > 4 * kEccMaxDigits) return 0;
  Big r = FromBytes(signature, half);
  Big s = FromBytes(signature + half, half);
  if (IsZero(r) || IsZero(s) || Compare(r, n) >= 0 || Compare(s, n) >= 0) return 0;
  Ops ops;
  Field fp = FieldP(ops), fn = FieldN(ops);
  Aff Q;
  if (!PeerPoint(fp, q, &Q)) return 0;
  const Modulus& N = g_curve.N;
  Big e;
  ecc_message_digest(message, messageLength, &e);
  Fe w, t, u1, u2;
  N.ToMont(t, ToFe(s));
  fn.Invert(w, t);
  N.ToMont(t, ToFe(e));
  fn.Mul(u1, t, w);
  N.FromMont(u1, u1);
  N.ToMont(t, ToFe(r));
  fn.Mul(u2, t, w);
  N.FromMont(u2, u2);
  const Jac R = MultiplyTwo(fp, u1, u2, Q);
  const int valid = MatchesR(fp, R, ToFe(r));
  Report(ops);
  return valid;
}

int ecc_encrypt(uint8_t* out, const uint8_t* message, uint32_t messageLength, const ecc_public_key* q) {
  EnsureCurve();
  if (messageLength > 22) return 0;
  Ops ops;
  Field f = FieldP(ops);
  Aff Q;
  if (!PeerPoint(f, q, &Q)) return 0;
  uint8_t block[24] = {};
  uint32_t padding = 22 - messageLength;
  for (uint32_t i = 0; i < padding; ++i) {
    do {
      if (!ecc_random_bytes(&block[1 + i], 1)) return 0;
    } while (block[1 + i] == 0);
  }
  block[1 + padding] = 0;
  if (messageLength) std::memcpy(block + 2 + padding, message, messageLength);
  const Fe m = ToFe(FromBytes(block, 24));
  const Modulus& P = g_curve.P;
  for (;;) {
    Fe k;
    if (!RandomNonce(&k)) return 0;
    Fe c1x, c1y, sx, sy;
    ToAffine(f, MultiplyBase(f, k), &c1x, &c1y);
    const bool finite = ToAffine(f, MultiplyPoint(f, k, Q), &sx, &sy);
    if (!finite || IsZeroMask(sx)) continue;
    Fe mM, sM, c;
    P.ToMont(mM, m);
    P.ToMont(sM, sx);
    f.Mul(c, mM, sM);
    P.FromMont(c, c);
    out[0] = 0x04;
    FeToBytes(c1x, out + 1);
    FeToBytes(c1y, out + 25);
    FeToBytes(c, out + 49);
    Report(ops);
    return 73;
  }
}

int ecc_decrypt(uint8_t* out, const uint8_t* ciphertext, uint32_t length, const uint32_t* d, uint32_t digitCount) {
  EnsureCurve();
  if (length < 4 || ciphertext[0] != 0x04) return 0;
  uint32_t third = (length - 1) / 3;
  if (third == 0 || third > 4 * kEccDigits) return 0;
  Ops ops;
  Field f = FieldP(ops);
  const Modulus& P = g_curve.P;
  const Fe c1x = ToFe(FromBytes(ciphertext + 1, third));
  const Fe c1y = ToFe(FromBytes(ciphertext + 1 + third, third));
  if (!OnCurve(f, c1x, c1y)) return 0;
  Aff C1;
  P.ToMont(C1.x, c1x);
  P.ToMont(C1.y, c1y);
  const Fe c = ToFe(FromBytes(ciphertext + 1 + 2 * third, third));
  Fe k;
  if (!ScalarBelowOrder(d, digitCount, &k)) return 0;
  Fe sx, sy;
  const bool finite = ToAffine(f, MultiplyPoint(f, k, C1), &sx, &sy);
  if (!finite || IsZeroMask(sx)) return 0;
  Fe sM, inverse, cM, mF;
  P.ToMont(sM, sx);
  f.Invert(inverse, sM);
  P.ToMont(cM, c);
  f.Mul(mF, cM, inverse);
  P.FromMont(mF, mF);
  Report(ops);
  const Big m = ToBig(mF);
  uint8_t bytes[24];
  uint32_t mLength = (BitLength(m) + 7) / 8;
  if (mLength > 23) return 0;
  ToFixedBytes(m, bytes, mLength);
  uint32_t messageLength;
  if (mLength == 23) {
    uint32_t zero = 0;
    while (zero < 23 && bytes[zero] != 0) ++zero;
    if (zero == 23) return 0;
    messageLength = 22 - zero;
    std::memcpy(out, bytes + zero + 1, messageLength);
  } else {
    messageLength = 22;
    uint32_t pad = 22 - mLength;
    std::memset(out, 0, pad);
    std::memcpy(out + pad, bytes, mLength);
  }
  out[messageLength] = 0;
  return int(messageLength);
}

}  // namespace pellam
