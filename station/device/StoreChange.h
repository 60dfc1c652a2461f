// One change of the stored files that changes every one of them or none:
// the profile file and its blob file, the active configuration and its blob,
// the WPS credentials. Each file's new text is written beside it first;
// then each old file is moved aside, which is where a file another program
// holds open without letting it be renamed is refused, before anything has
// changed; then each new text takes its file's name, and last comes the
// change's own INI write, which is whole or not at all by itself. A step
// that fails moves every file back, so the files are byte-equal to before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"

namespace corvina {

class CStoreChange {
 public:
  CStoreChange() = default;
  CStoreChange(const CStoreChange&) = delete;
  CStoreChange& operator=(const CStoreChange&) = delete;
  ~CStoreChange();  // what was staged and not committed is thrown away

  // `path` is to become `text`. False (and the change refused at Commit)
  // when the file is read-only or the text cannot be written beside it.
  bool Replace(const std::string& path, const std::string& text);
  // A copy of `path` (empty when it is missing) is to replace it; the caller
  // changes the copy through the INI functions before Commit. The copy's
  // path, or "" (and the change refused) when it cannot be made. A copy left
  // as it was changes nothing.
  std::string Edit(const std::string& path);
  // Puts every file in place, then runs `last` (a write that is whole or not
  // at all on its own). False when any step failed: every file is then as it
  // was, unless moving one back failed too, which `*putBack` (when given)
  // tells by false.
  bool Commit(const std::function<bool()>& last = {}, bool* putBack = nullptr);

 private:
  struct File {
    std::string path;
    std::string staged;  // the new text beside it
    std::string kept;    // the old file, moved aside
    bool existed = false;
    bool edited = false;
    std::string before;  // an edited file's text before the change
    bool aside = false;  // the old file has been moved aside
    bool in = false;     // the new text has taken the file's name
  };
  File* Stage(const std::string& path);
  bool PutBack();
  void Discard();

  std::vector<File> m_files;
  bool m_failed = false;
};

}  // namespace corvina
