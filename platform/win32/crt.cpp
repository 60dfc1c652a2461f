/*
 * Provides C-style file streams over the simulated disk and number parsing with Windows' 32-bit
 * range. fopen resolves and checks a path, enters it in the share table and opens the host file in
 * binary; newline translation is then done here, in fwrite for output and GetChar for text input.
 * The formatted and string writers all end in fwrite, so expansion and the disk's space limit
 * apply in one place. The share entry lives until fclose. strtol and strtoul lay their own limits
 * over one digit scanner, ReadNumber.
 */
#include "platform/win32/crt.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/win32/files.h"

namespace kvcrt {

struct FILE {
  std::FILE* host = nullptr;
  bool text = true;
  bool append = false;
  bool eof = false;
  bool error = false;  // a write fell short (the disk filled)
  std::string hostPath;
  uint64_t shareId = 0;
  std::shared_ptr<sim::Disk::ShareTable> shares;
};

FILE* fopen(const char* path, const char* mode) {
  if (!path || !mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  std::string m = mode;
  char kind = m[0];
  if (kind != 'r' && kind != 'w' && kind != 'a') {
    errno = EINVAL;
    return nullptr;
  }
  bool plus = m.find('+') != std::string::npos;
  bool binary = m.find('b') != std::string::npos;
  sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
  sim::Disk::Path p;
  if (disk.Resolve(path, &p) || p.root || disk.IsDirectory(p.win)) {
    errno = ENOENT;
    return nullptr;
  }
  DWORD access = (kind == 'r' && !plus) ? GENERIC_READ : (GENERIC_READ | GENERIC_WRITE);
  std::error_code existsError;
  // Sampled before std::fopen, which creates the file for 'w' and 'a'; afterwards a new file could
  // not be told from an old one.
  const bool existed = std::filesystem::exists(p.host, existsError);
  // Either branch yields an error code, zero meaning go on. A missing file under 'r' passes here
  // and fails in std::fopen below, which sets errno.
  if (existed ? disk.CheckAccess(p.host, access) : (kind == 'r' ? ERROR_SUCCESS : disk.CheckCreate(p.host, false))) {
    errno = EACCES;
    return nullptr;
  }
  auto shares = disk.Shares();
  uint64_t id = 0;
  if (shares->Share(p.host, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &id)) {
    errno = EACCES;
    return nullptr;
  }
  // The host never sees text mode: "wt" opens as "wb", so newlines are not converted twice.
  std::string hostMode(1, kind);
  if (plus) hostMode += '+';
  hostMode += 'b';
  std::FILE* h = std::fopen(p.host.c_str(), hostMode.c_str());
  if (!h) {
    // The share was entered before the open, so a failed open has to withdraw it; no stream exists
    // to do it later.
    shares->Unshare(p.host, id);
    return nullptr;
  }
  if (kind != 'r') disk.NoteChange(p.host);
  if (!existed && kind != 'r') disk.NoteCreated(p.host);
  auto* f = new FILE;
  f->host = h;
  f->text = !binary;
  f->append = kind == 'a';
  f->hostPath = p.host;
  f->shareId = id;
  f->shares = shares;
  return f;
}

int fclose(FILE* f) {
  if (!f) return EOF;
  int r = std::fclose(f->host);
  f->shares->Unshare(f->hostPath, f->shareId);
  delete f;
  return r;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
  if (!f || !data || size == 0 || count == 0) return 0;
  const char* bytes = static_cast<const char*>(data);
  size_t total = size * count;
  std::string out;
  if (f->text) {
    out.reserve(total + total / 8);
    for (size_t i = 0; i < total; ++i) {
      if (bytes[i] == '\n') out += '\r';
      out += bytes[i];
    }
  } else {
    out.assign(bytes, total);
  }
  // A disk that fills takes what fits; the rest is not written (ENOSPC).
  sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
  size_t admitted = disk.TakeSpace(out.size());
  if (admitted) disk.NoteChange(f->hostPath, false);
  size_t written = std::fwrite(out.data(), 1, admitted, f->host);
  if (admitted < out.size()) errno = ENOSPC;
  if (written < out.size()) f->error = true;
  if (written == out.size()) return count;
  // Count the caller's items that made it, whatever the text mode added.
  size_t in = 0;
  // Replays the expansion to map output bytes back to input bytes. "a\nb" expands to 4 bytes; if 3
  // were written, o goes 1, 3 and stops with in at 2.
  for (size_t i = 0, o = 0; i < total && o < written; ++i, ++in) o += (f->text && bytes[i] == '\n') ? 2 : 1;
  return in / size;
}

int vfprintf(FILE* f, const char* format, va_list args) {
  if (!f || !format) return -1;
  va_list copy;
  va_copy(copy, args);
  // Measuring uses up a va_list, so it runs on a copy and args stays fresh for the real
  // formatting.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return n;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  if (n && fwrite(text.data(), 1, text.size(), f) != text.size()) return -1;
  return n;
}

int fprintf(FILE* f, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vfprintf(f, format, args);
  va_end(args);
  return n;
}

int fputs(const char* text, FILE* f) {
  if (!text) return EOF;
  size_t n = std::strlen(text);
  return (n == 0 || fwrite(text, 1, n, f) == n) ? 0 : EOF;
}

int fputc(int c, FILE* f) {
  char ch = static_cast<char>(c);
  // Returned as unsigned char so that byte 0xFF gives 255 and not EOF.
  return fwrite(&ch, 1, 1, f) == 1 ? static_cast<unsigned char>(ch) : EOF;
}

namespace {
// One character in the file's mode: "\r\n" reads as '\n' in text mode.
int GetChar(FILE* f) {
  int c = std::fgetc(f->host);
  if (c == EOF) {
    f->eof = true;
    return EOF;
  }
  // A lone '\r' is kept and the byte after it pushed back, so "\r\r\n" reads as '\r' then '\n'.
  if (f->text && c == '\r') {
    int next = std::fgetc(f->host);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, f->host);
  }
  return c;
}
}  // namespace

size_t fread(void* data, size_t size, size_t count, FILE* f) {
  if (!f || !data || size == 0 || count == 0) return 0;
  if (!f->text) {
    size_t n = std::fread(data, size, count, f->host);
    if (n < count) f->eof = true;
    return n;
  }
  char* out = static_cast<char*>(data);
  size_t total = size * count, done = 0;
  while (done < total) {
    int c = GetChar(f);
    if (c == EOF) break;
    out[done++] = static_cast<char>(c);
  }
  // A partial last item stays in the buffer uncounted: 10 bytes read as 4-byte items return 2.
  return done / size;
}

char* fgets(char* buffer, int size, FILE* f) {
  if (!f || !buffer || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    int c = GetChar(f);
    if (c == EOF) break;
    buffer[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[n] = '\0';
  return n ? buffer : nullptr;
}

int fseek(FILE* f, long offset, int origin) {
  if (!f) return -1;
  f->eof = false;
  return std::fseek(f->host, offset, origin);
}

long ftell(FILE* f) { return f ? std::ftell(f->host) : -1; }
int fflush(FILE* f) { return f ? std::fflush(f->host) : std::fflush(nullptr); }
int feof(FILE* f) { return f && f->eof ? 1 : 0; }
// Joins a write cut short by the disk, which the host never saw, with the host's own flag.
int ferror(FILE* f) { return f && (f->error || std::ferror(f->host)) ? 1 : 0; }
void clearerr(FILE* f) {
  if (!f) return;
  f->eof = false;
  f->error = false;
  std::clearerr(f->host);
}

}  // namespace kvcrt

namespace kvcrt {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above the largest base, 36, so any other character ends ReadNumber's loop by the same test as
  // a digit too big for the base.
  return 99;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What strtol and strtoul share: the number's size, held at the first value
// past 32 bits so that a long run of digits cannot wrap round to a small one.
struct Read {
  unsigned long long magnitude = 0;
  bool negative = false;
  bool saturated = false;
};

Read ReadNumber(const char* text, char** end, int base) {
  Read r;
  const char* p = text;
  if (end) *end = const_cast<char*>(text);
  if (text == nullptr || base < 0 || base == 1 || base > 36) {
    errno = EINVAL;
    return r;
  }
  while (IsBlank(*p)) ++p;
  if (*p == '+' || *p == '-') r.negative = *p++ == '-';
  // The prefix counts only before a hex digit: "0x" alone reads as 0 and *end stops at the 'x'.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const char* digits = p;
  for (int d; (d = DigitValue(*p)) < base; ++p) {
    // Digits past saturation are still consumed, so that *end lands after the whole number.
    if (r.saturated) continue;
    r.magnitude = r.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (r.magnitude > 0xFFFFFFFFull) r.saturated = true;
  }
  // The fresh Read drops a sign already seen, and *end still holds `text`.
  if (p == digits) return Read{};
  if (end) *end = const_cast<char*>(p);
  return r;
}

}  // namespace

long strtol(const char* text, char** end, int base) {
  const Read r = ReadNumber(text, end, base);
  // The negative side reaches one further: "-2147483648" is in range, "2147483648" gives ERANGE
  // and 2147483647.
  const unsigned long long limit = r.negative ? 0x80000000ull : 0x7FFFFFFFull;
  if (r.saturated || r.magnitude > limit) {
    errno = ERANGE;
    return r.negative ? -0x7FFFFFFFL - 1 : 0x7FFFFFFFL;
  }
  const long value = static_cast<long>(r.magnitude);
  return r.negative ? -value : value;
}

unsigned long strtoul(const char* text, char** end, int base) {
  const Read r = ReadNumber(text, end, base);
  if (r.saturated) {
    errno = ERANGE;
    return 0xFFFFFFFFul;
  }
  const uint32_t value = static_cast<uint32_t>(r.magnitude);
  // Negated in 32 bits, since the host's long may be wider: "-1" gives 4294967295.
  return r.negative ? static_cast<uint32_t>(0u - value) : value;
}

int atoi(const char* text) { return static_cast<int>(strtol(text, nullptr, 10)); }

long atol(const char* text) { return strtol(text, nullptr, 10); }

}  // namespace kvcrt
