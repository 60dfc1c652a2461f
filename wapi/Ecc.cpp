#include "wapi/Ecc.h"

#include <cstring>
#include <mutex>

#include "platform/Win32.h"
#include "wapi/Sha256.h"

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

bool Bit(const Big& a, uint32_t i) { return i / 32 < a.length && ((a.digit[i / 32] >> (i % 32)) & 1); }

uint32_t BitLength(const Big& a) {
  for (uint32_t i = a.length; i-- > 0;)
    if (a.digit[i]) return i * 32 + 32 - uint32_t(__builtin_clz(a.digit[i]));
  return 0;
}

void Add(const Big& a, const Big& b, Big* r) {
  uint32_t n = a.length > b.length ? a.length : b.length;
  uint64_t carry = 0;
  Big out;
  for (uint32_t i = 0; i < n; ++i) {
    uint64_t s = carry + (i < a.length ? a.digit[i] : 0) + (i < b.length ? b.digit[i] : 0);
    out.digit[i] = uint32_t(s);
    carry = s >> 32;
  }
  out.length = n;
  if (carry && n < kEccMaxDigits) out.digit[out.length++] = uint32_t(carry);
  Normalize(out);
  *r = out;
}

// |a - b|; returns true when a < b.
bool SubMagnitude(const Big& a, const Big& b, Big* r) {
  bool negative = Compare(a, b) < 0;
  const Big& x = negative ? b : a;
  const Big& y = negative ? a : b;
  Big out;
  int64_t borrow = 0;
  for (uint32_t i = 0; i < x.length; ++i) {
    int64_t d = int64_t(x.digit[i]) - (i < y.length ? y.digit[i] : 0) - borrow;
    borrow = d < 0;
    out.digit[i] = uint32_t(d + (borrow << 32));
  }
  out.length = x.length;
  Normalize(out);
  *r = out;
  return negative;
}

// -1 when the product would exceed 13 digits.
int Multiply(const Big& a, const Big& b, Big* r) {
  Big x = a, y = b;
  Normalize(x);
  Normalize(y);
  if (x.length == 0 || y.length == 0) {
    *r = Big();
    return 0;
  }
  if (x.length + y.length > 13) return -1;
  Big out;
  for (uint32_t i = 0; i < x.length; ++i) {
    uint64_t carry = 0;
    for (uint32_t j = 0; j < y.length; ++j) {
      uint64_t t = uint64_t(x.digit[i]) * y.digit[j] + out.digit[i + j] + carry;
      out.digit[i + j] = uint32_t(t);
      carry = t >> 32;
    }
    out.digit[i + y.length] = uint32_t(carry);
  }
  out.length = x.length + y.length;
  Normalize(out);
  *r = out;
  return 0;
}

void ShiftRight1(Big& a) {
  for (uint32_t i = 0; i < a.length; ++i) {
    a.digit[i] >>= 1;
    if (i + 1 < a.length) a.digit[i] |= a.digit[i + 1] << 31;
  }
  Normalize(a);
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

void SchoolbookModMul(const Big& a, const Big& b, const Big& m, Big* r) {
  Big product;
  if (Multiply(a, b, &product) != 0) {
    // Operands of this curve never get here; reduce first rather than overflow.
    Big ra, rb;
    Mod(a, m, &ra);
    Mod(b, m, &rb);
    Multiply(ra, rb, &product);
  }
  Mod(product, m, r);
}

// The one place through which the point formulas multiply modulo p.
void (*g_modMul)(const Big&, const Big&, const Big&, Big*) = nullptr;

void ModAdd(const Big& a, const Big& b, const Big& m, Big* r) {
  Big s;
  Add(a, b, &s);
  if (Compare(s, m) >= 0) SubMagnitude(s, m, &s);
  *r = s;
}

void ModSub(const Big& a, const Big& b, const Big& m, Big* r) {
  Big d;
  if (SubMagnitude(a, b, &d)) {
    SubMagnitude(m, d, &d);
  }
  *r = d;
}

void ModHalf(const Big& a, const Big& m, Big* r) {
  Big t = a;
  if (t.length > 0 && (t.digit[0] & 1)) Add(t, m, &t);
  ShiftRight1(t);
  *r = t;
}

// Extended Euclid with sign alternation.
void ModInverse(const Big& value, const Big& m, Big* r) {
  Big A, B = m;
  Mod(value, m, &A);
  Big X1 = FromWord(1), X2;
  bool positive = true;
  if (IsZero(A)) {
    *r = Big();
    return;
  }
  while (!IsZero(B)) {
    Big Q, R;
    DivMod(A, B, &Q, &R);
    Big QX2, T;
    Multiply(Q, X2, &QX2);
    Add(X1, QX2, &T);
    X1 = X2;
    X2 = T;
    A = B;
    B = R;
    positive = !positive;
  }
  if (positive) {
    Mod(X1, m, r);
  } else {
    Big x;
    Mod(X1, m, &x);
    if (IsZero(x))
      *r = x;
    else
      SubMagnitude(m, x, r);
  }
}

// ------------------------------------------------------------------ curve

struct Curve {
  Big p, a, b, n;
  ecc_affine_point G;
  ecc_affine_point comb[128];
};

Curve g_curve;
std::once_flag g_curveOnce;

void MulP(const Big& x, const Big& y, Big* r) { g_modMul(x, y, g_curve.p, r); }
void AddP(const Big& x, const Big& y, Big* r) { ModAdd(x, y, g_curve.p, r); }
void SubP(const Big& x, const Big& y, Big* r) { ModSub(x, y, g_curve.p, r); }

ecc_jacobian_point JacobianInfinity() {
  ecc_jacobian_point r;
  r.Y = FromWord(1);
  return r;
}

bool IsInfinity(const ecc_jacobian_point& P) { return IsZero(P.Z); }

ecc_jacobian_point FromAffine(const ecc_affine_point& q) {
  if (q.infinity) return JacobianInfinity();
  ecc_jacobian_point r;
  r.X = q.x;
  r.Y = q.y;
  r.Z = FromWord(1);
  return r;
}

ecc_jacobian_point Double(const ecc_jacobian_point& P) {
  if (IsInfinity(P) || IsZero(P.Y)) return JacobianInfinity();
  Big X2, Z2, Z4, M, t;
  MulP(P.X, P.X, &X2);
  AddP(X2, X2, &M);
  AddP(M, X2, &M);  // 3X^2
  MulP(P.Z, P.Z, &Z2);
  MulP(Z2, Z2, &Z4);
  MulP(g_curve.a, Z4, &t);
  AddP(M, t, &M);  // + a Z^4
  ecc_jacobian_point R;
  MulP(P.Y, P.Z, &t);
  AddP(t, t, &R.Z);  // 2YZ
  Big Y2, S;
  MulP(P.Y, P.Y, &Y2);
  MulP(P.X, Y2, &S);
  AddP(S, S, &S);
  AddP(S, S, &S);  // 4XY^2
  Big M2, S2;
  MulP(M, M, &M2);
  AddP(S, S, &S2);
  SubP(M2, S2, &R.X);  // M^2 - 2S
  Big T;
  MulP(Y2, Y2, &T);
  AddP(T, T, &T);
  AddP(T, T, &T);
  AddP(T, T, &T);  // 8Y^4
  Big diff;
  SubP(S, R.X, &diff);
  MulP(M, diff, &t);
  SubP(t, T, &R.Y);
  return R;
}

// Jacobian + affine (IEEE 1363 addition with Z2 = 1 and its final halving).
ecc_jacobian_point AddMixed(const ecc_jacobian_point& P, const ecc_affine_point& q) {
  if (q.infinity) return P;
  if (IsInfinity(P)) return FromAffine(q);
  Big Z2, Z3, U2, S2;
  MulP(P.Z, P.Z, &Z2);
  MulP(q.x, Z2, &U2);
  MulP(Z2, P.Z, &Z3);
  MulP(q.y, Z3, &S2);
  Big W, R;
  SubP(P.X, U2, &W);
  SubP(P.Y, S2, &R);
  if (IsZero(W)) {
    if (IsZero(R)) return Double(FromAffine(q));
    return JacobianInfinity();
  }
  Big T, M;
  AddP(P.X, U2, &T);
  AddP(P.Y, S2, &M);
  ecc_jacobian_point out;
  MulP(P.Z, W, &out.Z);
  Big W2, W3, TW2, R2;
  MulP(W, W, &W2);
  MulP(W2, W, &W3);
  MulP(T, W2, &TW2);
  MulP(R, R, &R2);
  SubP(R2, TW2, &out.X);
  Big V, X3x2;
  AddP(out.X, out.X, &X3x2);
  SubP(TW2, X3x2, &V);
  Big VR, MW3, Y;
  MulP(V, R, &VR);
  MulP(M, W3, &MW3);
  SubP(VR, MW3, &Y);
  ModHalf(Y, g_curve.p, &out.Y);
  return out;
}

ecc_affine_point ToAffine(const ecc_jacobian_point& P) {
  ecc_affine_point r;
  if (IsInfinity(P)) return r;
  Big zi, zi2, zi3;
  ModInverse(P.Z, g_curve.p, &zi);
  MulP(zi, zi, &zi2);
  MulP(zi2, zi, &zi3);
  MulP(P.X, zi2, &r.x);
  MulP(P.Y, zi3, &r.y);
  r.infinity = 0;
  return r;
}

ecc_affine_point Negate(const ecc_affine_point& q) {
  if (q.infinity || IsZero(q.y)) return q;
  ecc_affine_point r = q;
  SubMagnitude(g_curve.p, q.y, &r.y);
  return r;
}

ecc_affine_point AffineDouble(const ecc_affine_point& q) {
  ecc_affine_point r;
  if (q.infinity || IsZero(q.y)) return r;
  Big x2, num, den, inv, lambda, l2, t;
  MulP(q.x, q.x, &x2);
  AddP(x2, x2, &num);
  AddP(num, x2, &num);
  AddP(num, g_curve.a, &num);
  AddP(q.y, q.y, &den);
  ModInverse(den, g_curve.p, &inv);
  MulP(num, inv, &lambda);
  MulP(lambda, lambda, &l2);
  SubP(l2, q.x, &t);
  SubP(t, q.x, &r.x);
  SubP(q.x, r.x, &t);
  MulP(lambda, t, &t);
  SubP(t, q.y, &r.y);
  r.infinity = 0;
  return r;
}

ecc_affine_point AffineAdd(const ecc_affine_point& a, const ecc_affine_point& b) {
  if (a.infinity) return b;
  if (b.infinity) return a;
  if (Compare(a.x, b.x) == 0) {
    if (Compare(a.y, b.y) == 0) return AffineDouble(a);
    return ecc_affine_point();
  }
  Big num, den, inv, lambda, l2, t;
  SubP(b.y, a.y, &num);
  SubP(b.x, a.x, &den);
  ModInverse(den, g_curve.p, &inv);
  MulP(num, inv, &lambda);
  ecc_affine_point r;
  MulP(lambda, lambda, &l2);
  SubP(l2, a.x, &t);
  SubP(t, b.x, &r.x);
  SubP(a.x, r.x, &t);
  MulP(lambda, t, &t);
  SubP(t, a.y, &r.y);
  r.infinity = 0;
  return r;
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
  g_modMul = SchoolbookModMul;

  // Base points 2^(32 j) G for the six digits of a scalar.
  ecc_affine_point base[6];
  base[0] = c.G;
  for (int j = 1; j < 6; ++j) {
    ecc_jacobian_point P = FromAffine(base[j - 1]);
    for (int k = 0; k < 32; ++k) P = Double(P);
    base[j] = ToAffine(P);
  }
  for (int i = 1; i < 64; ++i) {
    ecc_jacobian_point sum = JacobianInfinity();
    for (int j = 0; j < 6; ++j)
      if (i & (1 << j)) sum = AddMixed(sum, base[j]);
    c.comb[i] = ToAffine(sum);
    for (int k = 0; k < 16; ++k) sum = Double(sum);
    c.comb[64 + i] = ToAffine(sum);
  }
}

void EnsureCurve() { std::call_once(g_curveOnce, InitCurve); }

// ------------------------------------------------------ scalar multiplication

ecc_affine_point MultiplyBase(const Big& k) {
  ecc_jacobian_point R = JacobianInfinity();
  for (int i = 16; i >= 1; --i) {
    R = Double(R);
    int index1 = 0, index2 = 0;
    for (int j = 0; j < 6; ++j) {
      uint32_t digit = uint32_t(j) < k.length ? k.digit[j] : 0;
      index1 |= int((digit >> (i - 1)) & 1) << j;
      index2 |= int((digit >> (i + 15)) & 1) << j;
    }
    if (index1) R = AddMixed(R, g_curve.comb[index1]);
    if (index2) R = AddMixed(R, g_curve.comb[64 + index2]);
  }
  return ToAffine(R);
}

// Non-adjacent form, least significant digit first; returns the digit count.
int ComputeNaf(const Big& k, int8_t* naf, int room) {
  uint32_t bits = BitLength(k);
  int carry = 0, count = 0;
  for (uint32_t i = 0; i < bits + 1 && count < room; ++i) {
    int bi = Bit(k, i), bnext = Bit(k, i + 1);
    int v = bi + carry;
    if (v == 1) {
      naf[count++] = bnext ? -1 : 1;
      carry = bnext ? 1 : 0;
    } else {
      naf[count++] = 0;
      carry = v == 2 ? 1 : 0;
    }
  }
  if (carry && count < room) naf[count++] = 1;
  while (count > 0 && naf[count - 1] == 0) --count;
  return count;
}

ecc_affine_point MultiplyPoint(const Big& k, const ecc_affine_point& P) {
  int8_t naf[kEccMaxDigits * 32 + 2];
  int count = ComputeNaf(k, naf, int(sizeof(naf)));
  ecc_affine_point negP = Negate(P);
  ecc_jacobian_point R = JacobianInfinity();
  for (int i = count - 1; i >= 0; --i) {
    R = Double(R);
    if (naf[i] == 1) R = AddMixed(R, P);
    if (naf[i] == -1) R = AddMixed(R, negP);
  }
  return ToAffine(R);
}

// Joint sparse form of (k0, k1), least significant first.
int ComputeJsf(const Big& k0, const Big& k1, int8_t* u0, int8_t* u1, int room) {
  auto low3 = [](const Big& k, uint32_t at) {
    return int(Bit(k, at)) | int(Bit(k, at + 1)) << 1 | int(Bit(k, at + 2)) << 2;
  };
  uint32_t bits0 = BitLength(k0), bits1 = BitLength(k1);
  int d0 = 0, d1 = 0, count = 0;
  for (uint32_t j = 0; count < room; ++j) {
    bool more0 = j < bits0, more1 = j < bits1;
    if (!more0 && !more1 && d0 == 0 && d1 == 0) break;
    int l0 = (low3(k0, j) + d0) & 7;
    int l1 = (low3(k1, j) + d1) & 7;
    int v0 = 0, v1 = 0;
    if (l0 & 1) {
      v0 = (l0 & 3) == 1 ? 1 : -1;
      if ((l0 == 3 || l0 == 5) && (l1 & 3) == 2) v0 = -v0;
    }
    if (l1 & 1) {
      v1 = (l1 & 3) == 1 ? 1 : -1;
      if ((l1 == 3 || l1 == 5) && (l0 & 3) == 2) v1 = -v1;
    }
    if (2 * d0 == 1 + v0) d0 = 1 - d0;
    if (2 * d1 == 1 + v1) d1 = 1 - d1;
    u0[count] = int8_t(v0);
    u1[count] = int8_t(v1);
    ++count;
  }
  return count;
}

// u1 G + u2 Q in one pass (Shamir's trick over the joint sparse form).
ecc_affine_point MultiplyTwo(const Big& u1, const Big& u2, const ecc_affine_point& Q) {
  const ecc_affine_point& G = g_curve.G;
  // table[(a + 1) * 3 + (b + 1)] = a G + b Q for a, b in {-1, 0, 1}
  ecc_affine_point table[9];
  table[1 * 3 + 2] = Q;
  table[1 * 3 + 0] = Negate(Q);
  table[2 * 3 + 1] = G;
  table[0 * 3 + 1] = Negate(G);
  table[2 * 3 + 2] = AffineAdd(G, Q);
  table[0 * 3 + 0] = Negate(table[2 * 3 + 2]);
  table[2 * 3 + 0] = AffineAdd(G, Negate(Q));
  table[0 * 3 + 2] = Negate(table[2 * 3 + 0]);
  int8_t j0[kEccMaxDigits * 32 + 4], j1[kEccMaxDigits * 32 + 4];
  int count = ComputeJsf(u1, u2, j0, j1, int(sizeof(j0)));
  ecc_jacobian_point R = JacobianInfinity();
  for (int i = count - 1; i >= 0; --i) {
    R = Double(R);
    if (j0[i] || j1[i]) R = AddMixed(R, table[(j0[i] + 1) * 3 + (j1[i] + 1)]);
  }
  return ToAffine(R);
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

ecc_affine_point FromPublicKey(const ecc_public_key* key) {
  ecc_affine_point r;
  r.x = FromDigits(key->x, kEccDigits);
  r.y = FromDigits(key->y, kEccDigits);
  r.infinity = IsZero(r.x) && IsZero(r.y) ? 1 : 0;
  return r;
}

void ToPublicKey(const ecc_affine_point& q, ecc_public_key* key) {
  for (int i = 0; i < kEccDigits; ++i) {
    key->x[i] = q.infinity ? 0 : (uint32_t(i) < q.x.length ? q.x.digit[i] : 0);
    key->y[i] = q.infinity ? 0 : (uint32_t(i) < q.y.length ? q.y.digit[i] : 0);
  }
}

bool ScalarBelowOrder(const Big& d) { return Compare(d, g_curve.n) < 0; }

// A peer's point or a certificate's key is trusted only once it is a point
// of this curve with coordinates below p: a point off the curve would let the
// peer steer the computation into a weak group.
bool ValidPeerPoint(const ecc_affine_point& q) { return !q.infinity && ecc_point_on_curve(q.x, q.y); }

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
  return g_curve.comb[index & 127];
}

bool ecc_point_on_curve(const ecc_bigint& x, const ecc_bigint& y) {
  EnsureCurve();
  if (Compare(x, g_curve.p) >= 0 || Compare(y, g_curve.p) >= 0) return false;
  Big y2, x2, x3, ax, rhs;
  MulP(y, y, &y2);
  MulP(x, x, &x2);
  MulP(x2, x, &x3);
  MulP(g_curve.a, x, &ax);
  AddP(x3, ax, &rhs);
  AddP(rhs, g_curve.b, &rhs);
  return Compare(y2, rhs) == 0;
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
  Big k = FromDigits(d, digitCount);
  if (digitCount > kEccMaxDigits || !ScalarBelowOrder(k)) return 0;
  ToPublicKey(MultiplyBase(k), out);
  return 1;
}

int ecc_shared_point(const uint32_t* d, const uint32_t* digitCount, const ecc_public_key* peer,
                     ecc_public_key* out) {
  EnsureCurve();
  Big k = FromDigits(d, *digitCount);
  if (*digitCount > kEccMaxDigits || !ScalarBelowOrder(k)) return 0;
  ecc_affine_point Q = FromPublicKey(peer);
  if (!ValidPeerPoint(Q)) return 0;
  ToPublicKey(MultiplyPoint(k, Q), out);
  return 1;
}

void ecc_message_digest(const uint8_t* message, uint32_t messageLength, ecc_bigint* e) {
  EnsureCurve();
  uint8_t digest[32];
  Sha256Digest(message, messageLength, digest);
  // The whole digest is reduced modulo n, not cut to its leftmost 192 bits.
  Big value = FromBytes(digest, 32);
  Mod(value, g_curve.n, e);
}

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
  const Big& n = g_curve.n;
  Big key;
  Mod(FromDigits(d, digitCount), n, &key);
  Big e;
  ecc_message_digest(message, messageLength, &e);
  for (;;) {
    Big k;
    if (!ecc_random_below(n, &k)) return 0;
    ecc_affine_point R = MultiplyBase(k);
    Big r;
    Mod(R.x, n, &r);
    if (R.infinity || IsZero(r)) continue;
    Big dr, sum, kinv, s;
    g_modMul(key, r, n, &dr);
    ModAdd(e, dr, n, &sum);
    ModInverse(k, n, &kinv);
    g_modMul(kinv, sum, n, &s);
    if (IsZero(s)) continue;
    ToFixedBytes(r, signature, 24);
    ToFixedBytes(s, signature + 24, 24);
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
  ecc_affine_point Q = FromPublicKey(q);
  if (!ValidPeerPoint(Q)) return 0;
  Big e, w, u1, u2;
  ecc_message_digest(message, messageLength, &e);
  ModInverse(s, n, &w);
  g_modMul(e, w, n, &u1);
  g_modMul(r, w, n, &u2);
  ecc_affine_point R = MultiplyTwo(u1, u2, Q);
  if (R.infinity) return 0;
  Big x;
  Mod(R.x, n, &x);
  return Compare(x, r) == 0 ? 1 : 0;
}

int ecc_encrypt(uint8_t* out, const uint8_t* message, uint32_t messageLength, const ecc_public_key* q) {
  EnsureCurve();
  if (messageLength > 22) return 0;
  ecc_affine_point Q = FromPublicKey(q);
  if (!ValidPeerPoint(Q)) return 0;
  uint8_t block[24] = {};
  uint32_t padding = 22 - messageLength;
  for (uint32_t i = 0; i < padding; ++i) {
    do {
      if (!ecc_random_bytes(&block[1 + i], 1)) return 0;
    } while (block[1 + i] == 0);
  }
  block[1 + padding] = 0;
  if (messageLength) std::memcpy(block + 2 + padding, message, messageLength);
  Big m = FromBytes(block, 24);
  for (;;) {
    Big k;
    if (!ecc_random_below(g_curve.n, &k)) return 0;
    ecc_affine_point C1 = MultiplyBase(k);
    ecc_affine_point S = MultiplyPoint(k, Q);
    if (S.infinity || IsZero(S.x)) continue;
    Big c;
    MulP(m, S.x, &c);
    out[0] = 0x04;
    ToFixedBytes(C1.x, out + 1, 24);
    ToFixedBytes(C1.y, out + 25, 24);
    ToFixedBytes(c, out + 49, 24);
    return 73;
  }
}

int ecc_decrypt(uint8_t* out, const uint8_t* ciphertext, uint32_t length, const uint32_t* d, uint32_t digitCount) {
  EnsureCurve();
  if (length < 4 || ciphertext[0] != 0x04) return 0;
  uint32_t third = (length - 1) / 3;
  if (third == 0 || third > 4 * kEccDigits) return 0;
  ecc_affine_point C1;
  C1.x = FromBytes(ciphertext + 1, third);
  C1.y = FromBytes(ciphertext + 1 + third, third);
  C1.infinity = 0;
  if (!ValidPeerPoint(C1)) return 0;
  Big c = FromBytes(ciphertext + 1 + 2 * third, third);
  Big k = FromDigits(d, digitCount);
  if (!ScalarBelowOrder(k)) return 0;
  ecc_affine_point S = MultiplyPoint(k, C1);
  if (S.infinity || IsZero(S.x)) return 0;
  Big inv, m;
  ModInverse(S.x, g_curve.p, &inv);
  MulP(c, inv, &m);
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
