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
