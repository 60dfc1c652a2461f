// Writes a file so that it is replaced whole or not at all: the text goes
// to a file beside it, which takes the file's name only once every byte is
// on the disk. A write that fails (a full disk, a read-only folder) leaves
// the old file as it was and nothing beside it.
#pragma once

#include <string>

#include "platform/Win32.h"

namespace corvina {

class CWholeFile {
 public:
  CWholeFile() = default;
  CWholeFile(const CWholeFile&) = delete;
  CWholeFile& operator=(const CWholeFile&) = delete;
  ~CWholeFile();  // a file never committed is thrown away

  // Creates the file beside `path` (its name and `beside`), always afresh:
  // a file of that name already there is removed first. False when it
  // cannot be removed (another account's that this one may not delete) or
  // created.
  bool Open(const char* path, const char* beside = ".new");
  // Appends `size` bytes; false when not all of them were written.
  bool Write(const char* data, DWORD size);
  bool Write(const std::string& text) { return Write(text.data(), static_cast<DWORD>(text.size())); }
  // Closes the file beside and gives it the file's name.
  bool Commit();

 private:
  void Discard();

  std::string m_path;
  std::string m_beside;
  HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Creates `path` for writing, always afresh: a file of that name already
// there (in the shared settings folder another account may have made it, and
// it would keep its maker as owner) is removed first. INVALID_HANDLE_VALUE
// when it cannot be removed or created.
HANDLE CreateFresh(const std::string& path);

// Reads the whole of `path` into *text; false when it cannot be opened or
// read.
bool ReadWholeFile(const char* path, std::string* text);

// Replaces `path` by `text`, whole or not at all.
bool ReplaceFileWhole(const char* path, const std::string& text);

// Adds `text` at the end of `path` (made when missing), whole or not at all:
// a write that fails (a full disk) cuts the file back to what it held, so a
// log keeps its lines and gains no torn one. False when it failed.
bool AppendWhole(const char* path, const std::string& text);

}  // namespace corvina
