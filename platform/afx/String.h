// CString: the framework's ANSI string, and CStringW, its UTF-16 sibling for
// Native WiFi and XML texts.
//
// Format and AppendFormat take their arguments typed (a CString argument is
// passed as its text; no cast is needed) and follow the Windows data model
// (see StringFormat.h). Positions and counts out of range are clamped, as the
// framework does, instead of reading outside the text. GetBuffer hands out a
// writable buffer of at least the asked length plus the terminating zero;
// ReleaseBuffer(-1) takes the text up to the first zero.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/afx/AfxDefs.h"
#include "platform/afx/StringFormat.h"

class CStringW;

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  // A null pointer gives an empty string; a pointer below 0x10000 is a
  // string resource id (MAKEINTRESOURCE), loaded with LoadString.
  CString(LPCSTR s);
  CString(LPCSTR s, int length);
  CString(const unsigned char* s) : CString(reinterpret_cast<LPCSTR>(s)) {}
  explicit CString(char ch, int repeat = 1);
  explicit CString(LPCWSTR s);
  explicit CString(const CStringW& s);
  CString(const std::string& s) : s_(s) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCSTR s);
  CString& operator=(char ch);
  CString& operator=(LPCWSTR s);
  CString& operator=(const unsigned char* s) { return *this = reinterpret_cast<LPCSTR>(s); }

  operator LPCSTR() const { return s_.c_str(); }
  LPCSTR GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int i) const;
  void SetAt(int i, char ch);
  char operator[](int i) const { return GetAt(i); }

  CString& operator+=(const CString& s) {
    s_ += s.s_;
    return *this;
  }
  CString& operator+=(LPCSTR s);
  CString& operator+=(char ch) {
    s_ += ch;
    return *this;
  }
  CString& operator+=(LPCWSTR s);
  void Append(LPCSTR s) { *this += s; }
  void Append(LPCSTR s, int n);
  void AppendChar(char ch) { s_ += ch; }

  int Compare(LPCSTR s) const;
  int CompareNoCase(LPCSTR s) const;
  int Collate(LPCSTR s) const { return Compare(s); }
  int CollateNoCase(LPCSTR s) const { return CompareNoCase(s); }

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(LPCSTR set) const;
  CString SpanExcluding(LPCSTR set) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  int Replace(char oldCh, char newCh);
  int Replace(LPCSTR oldText, LPCSTR newText);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, LPCSTR s);
  int Delete(int index, int count = 1);

  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(LPCSTR set);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(LPCSTR set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(LPCSTR set);

  int Find(char ch, int start = 0) const;
  int Find(LPCSTR s, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR set) const;
  CString Tokenize(LPCSTR tokens, int& start) const;

  template <class... A>
  void Format(LPCSTR format, const A&... args) {
    const kvfmt::Arg list[sizeof...(A) + 1] = {kvfmt::Arg(args)..., kvfmt::Arg()};
    std::string out;
    kvfmt::FormatTyped(out, format, list, sizeof...(A));
    s_ = std::move(out);
  }
  template <class... A>
  void AppendFormat(LPCSTR format, const A&... args) {
    const kvfmt::Arg list[sizeof...(A) + 1] = {kvfmt::Arg(args)..., kvfmt::Arg()};
    kvfmt::FormatTyped(s_, format, list, sizeof...(A));
  }
  void FormatV(LPCSTR format, va_list args);
  void AppendFormatV(LPCSTR format, va_list args);

  LPSTR GetBuffer(int minLength);
  LPSTR GetBuffer() { return GetBuffer(0); }
  LPSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  LPSTR LockBuffer() { return GetBuffer(0); }
  void UnlockBuffer() {}
  void FreeExtra() { s_.shrink_to_fit(); }
  void Preallocate(int length) {
    if (length > 0) s_.reserve(static_cast<size_t>(length));
  }
  int GetAllocLength() const { return static_cast<int>(s_.capacity()); }

  // Loads the string resource `id` of the current module's string table;
  // FALSE (and the string unchanged) when there is none.
  BOOL LoadString(UINT id);

 private:
  std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, LPCSTR b);
bool operator<(LPCSTR a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, LPCSTR b);
bool operator>(LPCSTR a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);

typedef CString CStringA;

class CStringW {
 public:
  CStringW() = default;
  CStringW(const CStringW&) = default;
  CStringW(CStringW&&) noexcept = default;
  CStringW(LPCWSTR s) : s_(s ? s : u"") {}
  CStringW(LPCWSTR s, int length);
  CStringW(LPCSTR s);
  CStringW(const CString& s);
  CStringW(const std::u16string& s) : s_(s) {}
  CStringW& operator=(const CStringW&) = default;
  CStringW& operator=(CStringW&&) noexcept = default;
  CStringW& operator=(LPCWSTR s) {
    s_ = s ? s : u"";
    return *this;
  }
  CStringW& operator=(LPCSTR s);

  operator LPCWSTR() const { return s_.c_str(); }
  LPCWSTR GetString() const { return s_.c_str(); }
  const std::u16string& str() const { return s_; }
  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  WCHAR GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[static_cast<size_t>(i)] : 0; }
  WCHAR operator[](int i) const { return GetAt(i); }

  CStringW& operator+=(const CStringW& s) {
    s_ += s.s_;
    return *this;
  }
  CStringW& operator+=(LPCWSTR s) {
    if (s) s_ += s;
    return *this;
  }
  CStringW& operator+=(WCHAR ch) {
    s_ += ch;
    return *this;
  }
  int Compare(LPCWSTR s) const;
  int CompareNoCase(LPCWSTR s) const;
  int Find(LPCWSTR s, int start = 0) const;
  int Find(WCHAR ch, int start = 0) const;
  CStringW Mid(int first, int count) const;
  CStringW Mid(int first) const { return Mid(first, GetLength()); }
  CStringW Left(int count) const { return Mid(0, count); }
  CStringW Right(int count) const;
  CStringW& MakeUpper();
  CStringW& MakeLower();
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  CStringW& Trim();

  // The format is narrow text whose "%s" takes wide strings and "%S"/"%hs"
  // narrow ones (the wide-format convention).
  template <class... A>
  void Format(LPCSTR format, const A&... args) {
    const kvfmt::Arg list[sizeof...(A) + 1] = {kvfmt::Arg(args)..., kvfmt::Arg()};
    std::string out;
    kvfmt::FormatTyped(out, format, list, sizeof...(A), true);
    s_ = kvfmt::Widen(out.data(), out.size());
  }
  template <class... A>
  void Format(LPCWSTR format, const A&... args) {
    std::string f = kvfmt::Narrow(format, kvfmt::WideLength(format));
    Format(f.c_str(), args...);
  }

  LPWSTR GetBuffer(int minLength);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::u16string s_;
};

CStringW operator+(const CStringW& a, const CStringW& b);
CStringW operator+(const CStringW& a, LPCWSTR b);
CStringW operator+(LPCWSTR a, const CStringW& b);
bool operator==(const CStringW& a, const CStringW& b);
bool operator==(const CStringW& a, LPCWSTR b);
bool operator!=(const CStringW& a, const CStringW& b);
bool operator!=(const CStringW& a, LPCWSTR b);

inline kvfmt::Arg::Arg(const CString& v) : kind(kStr), s(v.GetString()) {}
inline kvfmt::Arg::Arg(const CStringW& v) : kind(kWStr), ws(v.GetString()) {}

// Resource strings: a module's string table as data. The system's resource
// files register their strings here; CString::LoadString reads them.
void AfxRegisterString(UINT id, LPCSTR text);
BOOL AfxLookupString(UINT id, CString& out);
