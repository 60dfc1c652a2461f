/*
 * Expands printf-style formats into a byte string and converts between UTF-16 and narrow text.
 * Both entry points wrap their arguments in a Source, and one parser, Run, pulls values from it in
 * format order, so va_list calls and typed calls share the same parsing and layout. For integers,
 * the source first cuts the value to the size the Windows modifier names; Run then prints it
 * through a rebuilt 64-bit snprintf format. Text is assembled by hand and aligned by Pad. Results
 * are appended, so what `out` already holds stays in front.
 */
#include "platform/afx/StringFormat.h"

#include <cstdio>
#include <cstring>

namespace kvfmt {

namespace {

// Where the formatter takes its arguments from: a va_list or typed arguments.
class Source {
 public:
  virtual ~Source() = default;
  // Consumes one argument and returns it sign-extended from `bytes` (1, 2, 4 or 8). Run must ask
  // in format order: a '*' width, then a '*' precision, then the value.
  virtual int64_t Signed(int bytes) = 0;
  virtual uint64_t Unsigned(int bytes) = 0;
  virtual double Double() = 0;
  // A null result is meaningful: Run prints it as "(null)".
  virtual const char* Str() = 0;
  virtual const WCHAR* WStr() = 0;
  virtual const void* Ptr() = 0;
};

class VaSource : public Source {
 public:
  explicit VaSource(va_list& ap) : ap_(ap) {}
  int64_t Signed(int bytes) override {
    if (bytes == 8) return va_arg(ap_, long long);
    // A variadic call promotes char and short to int, so the argument is read as int and cut
    // afterwards: 300 under "%hhd" becomes 44.
    int v = va_arg(ap_, int);
    if (bytes == 2) return static_cast<int16_t>(v);
    if (bytes == 1) return static_cast<int8_t>(v);
    return v;
  }
  uint64_t Unsigned(int bytes) override {
    if (bytes == 8) return va_arg(ap_, unsigned long long);
    unsigned v = va_arg(ap_, unsigned);
    if (bytes == 2) return static_cast<uint16_t>(v);
    if (bytes == 1) return static_cast<uint8_t>(v);
    return v;
  }
  double Double() override { return va_arg(ap_, double); }
  const char* Str() override { return va_arg(ap_, const char*); }
  const WCHAR* WStr() override { return va_arg(ap_, const WCHAR*); }
  const void* Ptr() override { return va_arg(ap_, const void*); }

 private:
  // A reference, so reads advance the very list that FormatVa later ends.
  va_list& ap_;
};

// Reads kind-tagged arguments, so a conversion letter that does not fit the argument is noticed
// and coerced or answered with 0 or an empty text. The array and the texts it points to are
// borrowed and must outlive the run.
class TypedSource : public Source {
 public:
  TypedSource(const Arg* args, size_t n) : args_(args), n_(n) {}
  int64_t Signed(int bytes) override { return Truncate(Raw(), bytes, true); }
  uint64_t Unsigned(int bytes) override { return static_cast<uint64_t>(Truncate(Raw(), bytes, false)); }
  double Double() override {
    const Arg* a = Next();
    if (!a) return 0;
    if (a->kind == Arg::kDouble) return a->d;
    if (a->kind == Arg::kSigned) return static_cast<double>(a->i);
    if (a->kind == Arg::kUnsigned) return static_cast<double>(a->u);
    return 0;
  }
  const char* Str() override {
    const Arg* a = Next();
    if (!a) return "";
    if (a->kind == Arg::kStr) return a->s;
    if (a->kind == Arg::kPtr && a->p == nullptr) return nullptr;
    // An integer 0 counts as a null pointer, so a caller passing NULL for a string gets "(null)"
    // rather than an empty text.
    if ((a->kind == Arg::kSigned && a->i == 0) || (a->kind == Arg::kUnsigned && a->u == 0)) return nullptr;
    if (a->kind == Arg::kWStr) {
      // The converted text needs an owner after the return. It lasts until the next wide argument
      // is narrowed, which is enough because Run copies it into its body first.
      wideHold_ = a->ws ? Narrow(a->ws, WideLength(a->ws)) : std::string();
      return a->ws ? wideHold_.c_str() : nullptr;
    }
    return "";
  }
  const WCHAR* WStr() override {
    const Arg* a = Next();
    if (!a) return u"";
    if (a->kind == Arg::kWStr) return a->ws;
    if (a->kind == Arg::kPtr && a->p == nullptr) return nullptr;
    if ((a->kind == Arg::kSigned && a->i == 0) || (a->kind == Arg::kUnsigned && a->u == 0)) return nullptr;
    if (a->kind == Arg::kStr) {
      narrowHold_ = a->s ? Widen(a->s, strlen(a->s)) : std::u16string();
      return a->s ? narrowHold_.c_str() : nullptr;
    }
    return u"";
  }
  const void* Ptr() override {
    const Arg* a = Next();
    if (!a) return nullptr;
    switch (a->kind) {
      case Arg::kPtr: return a->p;
      case Arg::kStr: return a->s;
      case Arg::kWStr: return a->ws;
      case Arg::kSigned: return reinterpret_cast<const void*>(static_cast<intptr_t>(a->i));
      case Arg::kUnsigned: return reinterpret_cast<const void*>(static_cast<uintptr_t>(a->u));
      default: return nullptr;
    }
  }

 private:
  // Stops at n_, so once the arguments run out the readers fall back to their 0 or empty defaults.
  const Arg* Next() { return pos_ < n_ ? &args_[pos_++] : nullptr; }
  int64_t Raw() {
    const Arg* a = Next();
    if (!a) return 0;
    switch (a->kind) {
      case Arg::kSigned: return a->i;
      case Arg::kUnsigned: return static_cast<int64_t>(a->u);
      case Arg::kDouble: return static_cast<int64_t>(a->d);
      case Arg::kStr: return static_cast<int64_t>(reinterpret_cast<intptr_t>(a->s));
      case Arg::kWStr: return static_cast<int64_t>(reinterpret_cast<intptr_t>(a->ws));
      case Arg::kPtr: return static_cast<int64_t>(reinterpret_cast<intptr_t>(a->p));
      default: return 0;
    }
  }
  // Keeps the low `bytes` bytes and widens them by sign or by zero: 0xFFFFFFFF at 4 bytes gives -1
  // when signed and 4294967295 when not. A size of 8 passes through unchanged.
  static int64_t Truncate(int64_t v, int bytes, bool isSigned) {
    switch (bytes) {
      case 1: return isSigned ? static_cast<int8_t>(v) : static_cast<int64_t>(static_cast<uint8_t>(v));
      case 2: return isSigned ? static_cast<int16_t>(v) : static_cast<int64_t>(static_cast<uint16_t>(v));
      case 4: return isSigned ? static_cast<int32_t>(v) : static_cast<int64_t>(static_cast<uint32_t>(v));
      default: return v;
    }
  }

  const Arg* args_;
  size_t n_;
  size_t pos_ = 0;
  std::string wideHold_;
  std::u16string narrowHold_;
};

// Width counts bytes, not characters: a two-byte UTF-8 letter in a width of 4 gets two spaces. A
// width of -1 (none given) or one below the body's size adds nothing and cuts nothing.
void Pad(std::string& out, const std::string& body, int width, bool left, char fill = ' ') {
  int pad = width > static_cast<int>(body.size()) ? width - static_cast<int>(body.size()) : 0;
  if (!left) out.append(static_cast<size_t>(pad), fill);
  out += body;
  if (left) out.append(static_cast<size_t>(pad), ' ');
}

// Splits the code point into six-bit groups behind a lead byte: 0x20AC becomes E2 82 AC. An
// unpaired surrogate is not rejected and comes out as three bytes.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void Run(std::string& out, const char* f, Source& src, bool wide) {
  if (!f) return;
  while (*f) {
    if (*f != '%') {
      out += *f++;
      continue;
    }
    const char* specStart = f++;
    if (*f == '%') {
      out += '%';
      ++f;
      continue;
    }
    // The *f test is needed because strchr also matches the terminating zero, which would carry
    // the loop past the end of the format.
    std::string flags;
    while (*f && strchr("-+ #0", *f)) flags += *f++;
    int width = -1;
    if (*f == '*') {
      width = static_cast<int>(src.Signed(4));
      // As in C, a negative '*' width means left alignment: -6 acts like the flag '-' with width
      // 6.
      if (width < 0) {
        flags += '-';
        width = -width;
      }
      ++f;
    } else if (*f >= '0' && *f <= '9') {
      width = 0;
      while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    }
    int prec = -1;
    if (*f == '.') {
      ++f;
      prec = 0;
      if (*f == '*') {
        // A negative '*' precision stays negative and so counts as not given.
        prec = static_cast<int>(src.Signed(4));
        ++f;
      } else {
        while (*f >= '0' && *f <= '9') prec = prec * 10 + (*f++ - '0');
      }
    }
    // The caps keep numeric output within buf: even the largest double, with 309 integer digits
    // and 4096 decimals, fits in 8192 bytes.
    if (width > 4096) width = 4096;
    if (prec > 4096) prec = 4096;
    // Length modifiers with the Windows data model: 'l' is 32 bits.
    int bytes = 4;
    int strWidth = 0;  // 0 default, 1 narrow (h), 2 wide (l, w)
    // Modifiers set two separate things: `bytes` for integers and strWidth for text. A single 'l'
    // changes just the latter, which is why "%ld" still reads 4 bytes.
    for (;;) {
      if (*f == 'h') {
        bytes = (f[1] == 'h') ? 1 : 2;
        strWidth = 1;
        f += (f[1] == 'h') ? 2 : 1;
      } else if (*f == 'l') {
        if (f[1] == 'l') {
          bytes = 8;
          f += 2;
        } else {
          strWidth = 2;
          ++f;
        }
      } else if (*f == 'w') {
        strWidth = 2;
        ++f;
      } else if (*f == 'I') {
        if (f[1] == '6' && f[2] == '4') {
          bytes = 8;
          f += 3;
        } else if (f[1] == '3' && f[2] == '2') {
          bytes = 4;
          f += 3;
        } else {
          // The 64 and 32 suffixes are tested first; otherwise "%I64d" would end at '6' as an
          // unknown conversion.
          bytes = 8;
          ++f;
        }
      } else if (*f == 'z' || *f == 'j' || *f == 't') {
        bytes = 8;
        ++f;
      } else if (*f == 'L' || *f == 'q') {
        bytes = 8;
        ++f;
      } else {
        break;
      }
    }
    char conv = *f;
    if (!conv) {
      out.append(specStart);  // an unfinished conversion is printed as it stands
      return;
    }
    ++f;
    bool left = flags.find('-') != std::string::npos;
    // Any '*' is a plain number by now, so the rebuilt format takes exactly one argument: "%-*d"
    // with 6 becomes "%-6lld".
    std::string head = "%" + flags;
    if (width >= 0) head += std::to_string(width);
    if (prec >= 0) head += "." + std::to_string(prec);
    char buf[8192];
    switch (conv) {
      case 'd':
      case 'i': {
        long long v = src.Signed(bytes);
        snprintf(buf, sizeof buf, (head + "lld").c_str(), v);
        out += buf;
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        unsigned long long v = src.Unsigned(bytes);
        snprintf(buf, sizeof buf, (head + "ll" + conv).c_str(), v);
        out += buf;
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        double v = src.Double();
        snprintf(buf, sizeof buf, (head + conv).c_str(), v);
        out += buf;
        break;
      }
      case 'c':
      case 'C': {
        // An explicit modifier decides; without one, %c follows the format's own kind and %C the
        // other.
        bool wideChar = strWidth ? strWidth == 2 : (conv == 'C') != wide;
        uint32_t c = static_cast<uint32_t>(src.Unsigned(4));
        std::string body;
        if (wideChar)
          AppendUtf8(body, c & 0xFFFF);
        else
          body += static_cast<char>(c & 0xFF);
        Pad(out, body, width, left);
        break;
      }
      case 's':
      case 'S': {
        // Which string kind this conversion reads: the format's own kind for %s,
        // the other kind for %S, unless 'h' or 'l'/'w' says so explicitly.
        bool wideStr = (conv == 'S') != wide;
        if (strWidth == 1) wideStr = false;
        if (strWidth == 2) wideStr = true;
        std::string body;
        if (wideStr) {
          const WCHAR* w = src.WStr();
          if (!w) {
            body = "(null)";
          } else {
            size_t n = WideLength(w);
            // For wide text the precision counts UTF-16 units before conversion, so the output may
            // hold more bytes than that.
            if (prec >= 0 && static_cast<size_t>(prec) < n) n = static_cast<size_t>(prec);
            body = Narrow(w, n);
          }
        } else {
          const char* s = src.Str();
          if (!s) {
            body = "(null)";
          } else {
            // strnlen looks no further than the precision, so "%.8s" works on an eight-byte field
            // without a terminator.
            size_t n = prec >= 0 ? strnlen(s, static_cast<size_t>(prec)) : strlen(s);
            body.assign(s, n);
          }
        }
        Pad(out, body, width, left);
        break;
      }
      case 'p': {
        const void* p = src.Ptr();
        // Sixteen upper-case digits without a prefix; of the parsed options, the width and the '-'
        // flag still apply, through Pad.
        snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
        Pad(out, buf, width, left);
        break;
      }
      // The argument is still consumed, which keeps the conversions after it aligned with their
      // values.
      case 'n':
        src.Ptr();  // never written through: a format must not write into memory
        break;
      default:
        out.append(specStart, static_cast<size_t>(f - specStart));
        break;
    }
  }
}

}  // namespace

void FormatTyped(std::string& out, const char* format, const Arg* args, size_t count, bool wide) {
  TypedSource src(args, count);
  Run(out, format, src, wide);
}

void FormatVa(std::string& out, const char* format, va_list args, bool wide) {
  // Working on a copy leaves the caller's list where it was. It also gives VaSource a real va_list
  // to refer to, since on some ABIs the type is an array and the parameter is just a pointer.
  va_list copy;
  va_copy(copy, args);
  VaSource src(copy);
  Run(out, format, src, wide);
  va_end(copy);
}

size_t WideLength(const WCHAR* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

std::u16string Widen(const char* s, size_t n) {
  std::u16string out;
  if (!s) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  while (i < n) {
    // One byte taken as its own code is the starting assumption; a branch below replaces it when a
    // whole, valid sequence fits within n.
    unsigned char c = p[i];
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      uint32_t v = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      // Refuses overlong forms and encoded surrogates; cp and len then keep their one-byte values.
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80 &&
               (p[i + 3] & 0xC0) == 0x80) {
      uint32_t v = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into D83D and
    // DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

std::string Narrow(const WCHAR* s, size_t n) {
  std::string out;
  if (!s) return out;
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    // A pair is joined only if its low half also lies within n, so a cut between the halves leaves
    // the high one to be encoded alone.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      ++i;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace kvfmt
