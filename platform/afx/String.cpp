/*
 * Implements the narrow and wide string classes over std::string and std::u16string, plus a
 * process-wide table of string resources. Positions and counts for cutting, inserting and deleting
 * go through Clamp, while searches reject a start outside the text with -1. Text crosses between
 * the two widths through kvfmt::Narrow and kvfmt::Widen. AfxRegisterString fills the table and
 * AfxLookupString reads it, both under one mutex. A CString built or assigned from a pointer that
 * is really a resource id reads the table at that moment, so the id must be registered beforehand
 * or the string comes out empty.
 */
#include "platform/afx/String.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// The sign test must come first: cast to size_t, -1 would become a huge value and end up as max
// instead of 0.
size_t Clamp(int v, size_t max) {
  if (v < 0) return 0;
  return std::min(static_cast<size_t>(v), max);
}

// strcmp and its relatives promise only the sign of their result; this reduces it to exactly -1, 0
// or 1.
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The lock and the table are function-local statics, built on first use, so strings can be
// registered from static initialisers of other files whatever order those run in.
std::mutex& StringTableLock() {
  static std::mutex m;
  return m;
}
std::map<UINT, std::string>& StringTable() {
  static std::map<UINT, std::string> t;
  return t;
}

// Looks at the pointer's value without reading through it. Null is excluded, so it means "no text"
// and not id 0.
bool IsResourceId(LPCSTR s) { return s && reinterpret_cast<uintptr_t>(s) < 0x10000; }

// Only ASCII letters change case. The range test also keeps toupper and tolower within the values
// they accept.
char16_t WUpper(char16_t c) { return c < 0x80 ? static_cast<char16_t>(toupper(c)) : c; }
char16_t WLower(char16_t c) { return c < 0x80 ? static_cast<char16_t>(tolower(c)) : c; }

}  // namespace

// A second registration of an id replaces the first. Null is stored as empty text, so a later
// lookup of that id still succeeds.
void AfxRegisterString(UINT id, LPCSTR text) {
  std::lock_guard<std::mutex> lock(StringTableLock());
  StringTable()[id] = text ? text : "";
}

BOOL AfxLookupString(UINT id, CString& out) {
  std::lock_guard<std::mutex> lock(StringTableLock());
  auto it = StringTable().find(id);
  if (it == StringTable().end()) return FALSE;
  // The text is copied while the lock is held, so a registration on another thread cannot change
  // it halfway.
  out = CString(it->second);
  return TRUE;
}

CString::CString(LPCSTR s) {
  if (IsResourceId(s))
    LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(s)));
  else if (s)
    s_ = s;
}

CString::CString(LPCSTR s, int length) {
  // strnlen stops at the first zero or at length, so the source needs no terminator within length
  // characters: ("abcdef", 3) gives "abc", and a length of 10 gives "abcdef".
  if (s && length > 0) s_.assign(s, strnlen(s, static_cast<size_t>(length)));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) s_.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(LPCWSTR s) {
  if (s) s_ = kvfmt::Narrow(s, kvfmt::WideLength(s));
}

CString::CString(const CStringW& s) : s_(kvfmt::Narrow(s.GetString(), static_cast<size_t>(s.GetLength()))) {}

CString& CString::operator=(LPCSTR s) {
  if (IsResourceId(s)) {
    // LoadString leaves the string alone when the id is unknown; without this clear the old text
    // would survive the assignment.
    s_.clear();
    LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(s)));
  } else if (s) {
    // The source may point into this string itself.
    std::string copy(s);
    s_.swap(copy);
  } else {
    s_.clear();
  }
  return *this;
}

CString& CString::operator=(char ch) {
  s_.assign(1, ch);
  return *this;
}

CString& CString::operator=(LPCWSTR s) {
  s_ = s ? kvfmt::Narrow(s, kvfmt::WideLength(s)) : std::string();
  return *this;
}

// Outside the text the result is '\0', which a caller cannot tell from a zero stored inside it.
char CString::GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[static_cast<size_t>(i)] : '\0'; }

void CString::SetAt(int i, char ch) {
  if (i >= 0 && i < GetLength()) s_[static_cast<size_t>(i)] = ch;
}

CString& CString::operator+=(LPCSTR s) {
  // The temporary keeps the source apart from s_, whose buffer may move as it grows, so s may
  // point into this string.
  if (s) s_ += std::string(s);
  return *this;
}

CString& CString::operator+=(LPCWSTR s) {
  if (s) s_ += kvfmt::Narrow(s, kvfmt::WideLength(s));
  return *this;
}

void CString::Append(LPCSTR s, int n) {
  if (s && n > 0) s_ += std::string(s, strnlen(s, static_cast<size_t>(n)));
}

// Compares up to the first zero on either side, with null counting as empty text.
int CString::Compare(LPCSTR s) const { return Sign(strcmp(s_.c_str(), s ? s : "")); }

int CString::CompareNoCase(LPCSTR s) const { return Sign(strcasecmp(s_.c_str(), s ? s : "")); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // first is clamped before the count, so size() - f cannot wrap and substr cannot throw. On
  // "hello", Mid(3, 10) gives f = 3, c = 2 and "lo"; Mid(9, 1) gives f = 5, c = 0 and an empty
  // string.
  size_t f = Clamp(first, s_.size());
  size_t c = Clamp(count, s_.size() - f);
  return CString(s_.substr(f, c));
}

CString CString::Left(int count) const { return CString(s_.substr(0, Clamp(count, s_.size()))); }

CString CString::Right(int count) const {
  size_t c = Clamp(count, s_.size());
  return CString(s_.substr(s_.size() - c));
}

CString CString::SpanIncluding(LPCSTR set) const {
  return CString(s_.substr(0, strspn(s_.c_str(), set ? set : "")));
}

// A null set excludes nothing, so the text up to its first zero comes back; in SpanIncluding a
// null set gives an empty string.
CString CString::SpanExcluding(LPCSTR set) const {
  return CString(s_.substr(0, strcspn(s_.c_str(), set ? set : "")));
}

CString& CString::MakeUpper() {
  // toupper is undefined for negative values other than EOF, which a plain char above 0x7F may be,
  // hence the cast to unsigned char.
  for (auto& c : s_) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

int CString::Replace(char oldCh, char newCh) {
  int n = 0;
  for (auto& c : s_)
    if (c == oldCh) {
      c = newCh;
      ++n;
    }
  return n;
}

int CString::Replace(LPCSTR oldText, LPCSTR newText) {
  // An empty search text would match at every position without moving pos forward, so the loop
  // below would never end.
  if (!oldText || !*oldText) return 0;
  // Both arguments are copied, so they may point into this string.
  std::string from(oldText), to(newText ? newText : "");
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = s_.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s_, pos, hit - pos);
    out += to;
    // The search resumes behind the hit in the source text, so inserted text is not searched
    // again: replacing "a" by "aa" in "aba" gives "aabaa" and returns 2.
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(s_, pos, std::string::npos);
    s_.swap(out);
  }
  return n;
}

int CString::Remove(char ch) {
  // std::remove packs the kept characters at the front; the leftover tail is as long as the number
  // removed.
  auto it = std::remove(s_.begin(), s_.end(), ch);
  int n = static_cast<int>(s_.end() - it);
  s_.erase(it, s_.end());
  return n;
}

int CString::Insert(int index, char ch) {
  s_.insert(Clamp(index, s_.size()), 1, ch);
  return GetLength();
}

// A negative index inserts at the front and one past the end appends. Null inserts nothing, and
// the current length is returned either way.
int CString::Insert(int index, LPCSTR s) {
  if (s) s_.insert(Clamp(index, s_.size()), std::string(s));
  return GetLength();
}

// Returns the new length. On "abcde", Delete(3, 10) gives i = 3 and a count of 2, leaving "abc";
// Delete(-1, 2) starts at 0 and leaves "cde".
int CString::Delete(int index, int count) {
  size_t i = Clamp(index, s_.size());
  s_.erase(i, Clamp(count, s_.size() - i));
  return GetLength();
}

namespace {
const char kBlanks[] = " \t\r\n\v\f";
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(LPCSTR set) { return TrimRight(set).TrimLeft(set); }
CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimRight() { return TrimRight(kBlanks); }

CString& CString::TrimLeft(char ch) {
  // A ch of zero makes an empty set, for which the set overload trims nothing.
  char set[2] = {ch, 0};
  return TrimLeft(set);
}

CString& CString::TrimRight(char ch) {
  char set[2] = {ch, 0};
  return TrimRight(set);
}

CString& CString::TrimLeft(LPCSTR set) {
  if (!set || !*set) return *this;
  size_t p = s_.find_first_not_of(set);
  // npos means that the text holds nothing but characters of the set, so all of it goes.
  s_.erase(0, p == std::string::npos ? s_.size() : p);
  return *this;
}

CString& CString::TrimRight(LPCSTR set) {
  if (!set || !*set) return *this;
  size_t p = s_.find_last_not_of(set);
  s_.erase(p == std::string::npos ? 0 : p + 1);
  return *this;
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(ch, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(LPCSTR s, int start) const {
  // A start equal to the length is accepted: Find("", 3) on "abc" returns 3, while a non-empty
  // text is not found there.
  if (!s || start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(s, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
  size_t p = s_.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(LPCSTR set) const {
  if (!set) return -1;
  size_t p = s_.find_first_of(set);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

// Start with 0 and call until start is -1. Runs of separators are skipped, so no empty token is
// returned in between. For "a,,b" with ",": start 0 gives "a" and start 2; the next call skips
// index 2, gives "b" and start 4; the third gives an empty string and -1.
CString CString::Tokenize(LPCSTR tokens, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  std::string set = tokens ? tokens : "";
  size_t b = s_.find_first_not_of(set, static_cast<size_t>(start));
  if (b == std::string::npos) {
    start = -1;
    return CString();
  }
  size_t e = s_.find_first_of(set, b);
  if (e == std::string::npos) e = s_.size();
  // One separator is stepped over, except at the end of the text, where start stays at the length
  // and the next call reports the end.
  start = static_cast<int>(e == s_.size() ? e : e + 1);
  return CString(s_.substr(b, e - b));
}

void CString::FormatV(LPCSTR format, va_list args) {
  // The output is built apart from s_, so the arguments may point into this string's own text.
  std::string out;
  kvfmt::FormatVa(out, format, args);
  s_ = std::move(out);
}

void CString::AppendFormatV(LPCSTR format, va_list args) { kvfmt::FormatVa(s_, format, args); }

// Growing pads with zeros and GetLength reports the larger size until ReleaseBuffer. After
// GetBuffer(10) on "abc" the length is 10; once "hello" and its zero are written,
// ReleaseBuffer(-1) makes it 5. A smaller minLength does not shorten the text.
LPSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength), '\0');
  return s_.data();
}

LPSTR CString::GetBufferSetLength(int length) {
  s_.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A length beyond the current size is cut to it, so releasing cannot lengthen the string.
  size_t n = newLength < 0 ? strlen(s_.c_str()) : std::min(static_cast<size_t>(newLength), s_.size());
  s_.resize(n);
}

BOOL CString::LoadString(UINT id) {
  CString text;
  if (!AfxLookupString(id, text)) return FALSE;
  s_ = text.s_;
  return TRUE;
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, LPCSTR b) { return CString(a.str() + (b ? b : "")); }
CString operator+(LPCSTR a, const CString& b) { return CString(std::string(a ? a : "") + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.str()); }

// Two CStrings are compared over their full length, but the overloads taking LPCSTR stop at the
// first zero. A CString holding "ab", a zero and "c" therefore differs from CString("ab") yet
// equals the literal "ab".
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }
bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// Compare has the CString on its left side, so the test is mirrored: a < b holds when b compares
// greater than a.
bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.str() > b.str(); }
bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return !(a > b); }
bool operator>=(const CString& a, const CString& b) { return !(a < b); }

// ---- CStringW

CStringW::CStringW(LPCWSTR s, int length) {
  if (s && length > 0) {
    size_t n = 0;
    while (n < static_cast<size_t>(length) && s[n]) ++n;
    s_.assign(s, n);
  }
}

CStringW::CStringW(LPCSTR s) {
  // Unlike CString, a resource id is not looked up here; it gives an empty string, as null does.
  if (s && !IsResourceId(s)) s_ = kvfmt::Widen(s, strlen(s));
}

CStringW::CStringW(const CString& s) : s_(kvfmt::Widen(s.GetString(), static_cast<size_t>(s.GetLength()))) {}

CStringW& CStringW::operator=(LPCSTR s) {
  s_ = (s && !IsResourceId(s)) ? kvfmt::Widen(s, strlen(s)) : std::u16string();
  return *this;
}

int CStringW::Compare(LPCWSTR s) const {
  std::u16string o = s ? s : u"";
  // The order is by UTF-16 code unit, so surrogate pairs sort below characters from 0xE000 up.
  return Sign(s_.compare(o));
}

int CStringW::CompareNoCase(LPCWSTR s) const {
  // Works on lowered copies, leaving this string as it is. Since WLower folds ASCII only, accented
  // letters in different case stay unequal.
  CStringW a(*this), b(s);
  a.MakeLower();
  b.MakeLower();
  return a.Compare(b);
}

int CStringW::Find(LPCWSTR s, int start) const {
  if (!s || start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(s, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CStringW::Find(WCHAR ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t p = s_.find(ch, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

CStringW CStringW::Mid(int first, int count) const {
  size_t f = Clamp(first, s_.size());
  return CStringW(s_.substr(f, Clamp(count, s_.size() - f)));
}

CStringW CStringW::Right(int count) const {
  size_t c = Clamp(count, s_.size());
  return CStringW(s_.substr(s_.size() - c));
}

CStringW& CStringW::MakeUpper() {
  for (auto& c : s_) c = WUpper(c);
  return *this;
}

CStringW& CStringW::MakeLower() {
  for (auto& c : s_) c = WLower(c);
  return *this;
}

// Works as the narrow Replace does: hits do not overlap, the arguments are copied first, and the
// number of replacements is returned.
int CStringW::Replace(LPCWSTR oldText, LPCWSTR newText) {
  if (!oldText || !*oldText) return 0;
  std::u16string from(oldText), to(newText ? newText : u"");
  std::u16string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = s_.find(from, pos);
    if (hit == std::u16string::npos) break;
    out.append(s_, pos, hit - pos);
    out += to;
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(s_, pos, std::u16string::npos);
    s_.swap(out);
  }
  return n;
}

CStringW& CStringW::Trim() {
  // A smaller set than kBlanks: vertical tab and form feed are kept here.
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!s_.empty() && blank(s_.back())) s_.pop_back();
  size_t i = 0;
  while (i < s_.size() && blank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

// Follows the narrow GetBuffer: the length includes the zero padding until ReleaseBuffer sets it.
LPWSTR CStringW::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength), u'\0');
  return s_.data();
}

void CStringW::ReleaseBuffer(int newLength) {
  size_t n = newLength < 0 ? kvfmt::WideLength(s_.c_str()) : std::min(static_cast<size_t>(newLength), s_.size());
  s_.resize(n);
}

CStringW operator+(const CStringW& a, const CStringW& b) { return CStringW(a.str() + b.str()); }
CStringW operator+(const CStringW& a, LPCWSTR b) { return CStringW(a.str() + (b ? b : u"")); }
CStringW operator+(LPCWSTR a, const CStringW& b) { return CStringW(std::u16string(a ? a : u"") + b.str()); }
bool operator==(const CStringW& a, const CStringW& b) { return a.str() == b.str(); }
bool operator==(const CStringW& a, LPCWSTR b) { return a.Compare(b) == 0; }
bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }
bool operator!=(const CStringW& a, LPCWSTR b) { return !(a == b); }
