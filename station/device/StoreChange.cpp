#include "station/device/StoreChange.h"

#include "station/device/WholeFile.h"

namespace corvina {

namespace {

// Writes `text` as a new file; false (and nothing left) when not all of it
// reached the disk.
bool WriteNew(const std::string& path, const std::string& text) {
  HANDLE h = CreateFresh(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(text.size());
  bool ok = size == 0 || (WriteFile(h, text.data(), size, &written, nullptr) && written == size);
  ok = CloseHandle(h) != FALSE && ok;
  if (!ok) DeleteFileA(path.c_str());
  return ok;
}

bool Gone(const std::string& path) {
  return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

CStoreChange::~CStoreChange() { Discard(); }

CStoreChange::File* CStoreChange::Stage(const std::string& path) {
  if (m_failed) return nullptr;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // A read-only file is refused here: moved aside it would let its new text
  // take its place, which its attribute forbids.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    m_failed = true;
    return nullptr;
  }
  File file;
  file.path = path;
  file.staged = path + ".stage";
  file.kept = path + ".kept";
  file.existed = attributes != INVALID_FILE_ATTRIBUTES;
  m_files.push_back(std::move(file));
  return &m_files.back();
}

bool CStoreChange::Replace(const std::string& path, const std::string& text) {
  File* file = Stage(path);
  if (!file) return false;
  if (!WriteNew(file->staged, text)) {
    m_files.pop_back();
    m_failed = true;
    return false;
  }
  return true;
}

std::string CStoreChange::Edit(const std::string& path) {
  File* file = Stage(path);
  if (!file) return std::string();
  file->edited = true;
  if ((file->existed && !ReadWholeFile(path.c_str(), &file->before)) || !WriteNew(file->staged, file->before)) {
    m_files.pop_back();
    m_failed = true;
    return std::string();
  }
  return file->staged;
}

bool CStoreChange::Commit(const std::function<bool()>& last, bool* putBack) {
  if (putBack) *putBack = true;
  if (m_failed) {
    Discard();
    return false;
  }
  // An edited copy that says what the file says changes nothing, and is
  // not to be refused because another program holds that file.
  for (size_t i = m_files.size(); i-- > 0;) {
    File& f = m_files[i];
    if (!f.edited) continue;
    std::string after;
    if (!ReadWholeFile(f.staged.c_str(), &after)) {
      Discard();
      return false;
    }
    if (after == f.before) {
      DeleteFileA(f.staged.c_str());
      m_files.erase(m_files.begin() + static_cast<long>(i));
    }
  }
  bool ok = true;
  for (File& f : m_files) {
    if (!f.existed) continue;
    if (!MoveFileExA(f.path.c_str(), f.kept.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      ok = false;
      break;
    }
    f.aside = true;
  }
  for (File& f : m_files) {
    if (!ok) break;
    if (!MoveFileExA(f.staged.c_str(), f.path.c_str(), 0)) {
      ok = false;
      break;
    }
    f.in = true;
  }
  if (ok && last) ok = last();
  if (ok) {
    for (File& f : m_files)
      if (f.aside) DeleteFileA(f.kept.c_str());
    m_files.clear();
    return true;
  }
  const bool back = PutBack();
  if (putBack) *putBack = back;
  Discard();
  return false;
}

bool CStoreChange::PutBack() {
  bool ok = true;
  for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
    File& f = *it;
    if (f.aside) {
      // Over the new text when it took the name, else into the free name.
      // A file that cannot go back over its new text leaves nothing beside
      // it: the file holds the new text, and the caller says so. One that
      // has no new text keeps its only copy beside it.
      if (!MoveFileExA(f.kept.c_str(), f.path.c_str(), f.in ? MOVEFILE_REPLACE_EXISTING : 0)) {
        ok = false;
        if (f.in) DeleteFileA(f.kept.c_str());
      }
    } else if (f.in && !f.existed) {
      if (!Gone(f.path)) ok = false;
    }
    f.aside = false;
    f.in = false;
  }
  return ok;
}

void CStoreChange::Discard() {
  for (const File& f : m_files)
    if (!f.in) DeleteFileA(f.staged.c_str());
  m_files.clear();
  m_failed = false;
}

}  // namespace corvina
