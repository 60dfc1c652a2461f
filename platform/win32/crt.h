// C runtime file functions on Windows paths (the debug files, "log.txt").
//
// They live in namespace kvcrt so that they do not collide with the host's C
// library; a deliverable's namespace takes them with using-declarations,
// which hide the host's names there:
//   namespace corvina { using kvcrt::FILE; using kvcrt::fopen; ... }
//
// What the stand-in guarantees:
// - Paths are Windows paths on the machine's disk, as for CreateFileA.
// - Modes "r", "w", "a", "r+", "w+", "a+" with 'b' (binary) or 't' (text, the
//   default). In text mode "\n" is written as "\r\n" and "\r\n" reads as "\n".
//   "a" modes write at the end whatever the position.
// - A missing file for "r", a missing folder or a sharing conflict give null
//   (errno ENOENT or EACCES); the file is shared for reading and writing
//   while open.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace kvcrt {

struct FILE;

FILE* fopen(const char* path, const char* mode);
int fclose(FILE* f);
int fprintf(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* f, const char* format, va_list args);
int fputs(const char* text, FILE* f);
int fputc(int c, FILE* f);
size_t fwrite(const void* data, size_t size, size_t count, FILE* f);
size_t fread(void* data, size_t size, size_t count, FILE* f);
char* fgets(char* buffer, int size, FILE* f);
int fseek(FILE* f, long offset, int origin);
long ftell(FILE* f);
int fflush(FILE* f);
int feof(FILE* f);
// The stream's error flag, and clearing it with the end-of-file flag.
int ferror(FILE* f);
void clearerr(FILE* f);

}  // namespace kvcrt

// The C runtime's text-to-number functions as Windows' C runtime reads:
// `long` is 32 bits there, so strtol and strtoul stop at its range instead of
// the host's 64 bits. A number past the range saturates (errno ERANGE) and
// never wraps: atoi("4294967396") is INT_MAX, as on Windows, not 100.
// Every deliverable's namespace takes them with using-declarations below, so
// an unqualified `atoi` in the system's code is this one; the test
// SystemCode.ParsesNumbersAsWindows fails the build's tests when the system's
// code calls the host's all the same.
namespace kvcrt {
// Leading blanks, an optional sign, an optional "0x" for base 16 (or base 0,
// which also takes a leading 0 as octal); *end (when given) gets the first
// character not read, or `text` itself when no digit was read.
long strtol(const char* text, char** end, int base);
// As strtol; a minus sign negates the value modulo 2^32.
unsigned long strtoul(const char* text, char** end, int base);
int atoi(const char* text);
long atol(const char* text);
}  // namespace kvcrt
namespace corvina {
using kvcrt::atoi;
using kvcrt::atol;
using kvcrt::strtol;
using kvcrt::strtoul;
}  // namespace corvina
namespace belvane {
using kvcrt::atoi;
using kvcrt::atol;
using kvcrt::strtol;
using kvcrt::strtoul;
}  // namespace belvane
namespace pellam {
using kvcrt::atoi;
using kvcrt::atol;
using kvcrt::strtol;
using kvcrt::strtoul;
}  // namespace pellam
namespace wanpick {
using kvcrt::atoi;
using kvcrt::atol;
using kvcrt::strtol;
using kvcrt::strtoul;
}  // namespace wanpick
