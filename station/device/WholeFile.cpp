#include "station/device/WholeFile.h"

namespace corvina {

HANDLE CreateFresh(const std::string& path) {
  // A file of that name another account made would keep its maker as owner
  // once it takes the store's name, and its maker could then change the
  // store. It goes first, and the new one is made afresh or not at all.
  if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
    return INVALID_HANDLE_VALUE;
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

CWholeFile::~CWholeFile() { Discard(); }

bool CWholeFile::Open(const char* path, const char* beside) {
  Discard();
  m_path = path;
  const std::string name = m_path + beside;
  m_handle = CreateFresh(name);
  if (m_handle == INVALID_HANDLE_VALUE) return false;
  m_beside = name;
  return true;
}

bool CWholeFile::Write(const char* data, DWORD size) {
  if (m_handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  return size == 0 || (WriteFile(m_handle, data, size, &written, nullptr) && written == size);
}

bool CWholeFile::Commit() {
  if (m_handle == INVALID_HANDLE_VALUE) return false;
  const bool closed = CloseHandle(m_handle) != FALSE;
  m_handle = INVALID_HANDLE_VALUE;
  if (!closed || !MoveFileExA(m_beside.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(m_beside.c_str());
    m_beside.clear();
    return false;
  }
  m_beside.clear();
  return true;
}

void CWholeFile::Discard() {
  if (m_handle != INVALID_HANDLE_VALUE) {
    CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
  }
  if (!m_beside.empty()) {
    DeleteFileA(m_beside.c_str());
    m_beside.clear();
  }
}

bool ReadWholeFile(const char* path, std::string* text) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  text->clear();
  // Read in one call at the size the file has (a profile store of a
  // thousand profiles is a megabyte), then to its end should it have grown.
  const DWORD size = GetFileSize(h, nullptr);
  size_t have = 0;
  text->resize(size != INVALID_FILE_SIZE && size > 0 ? size : 4096);
  DWORD got = 0;
  bool ok = true;
  for (;;) {
    if (have == text->size()) text->resize(have + 65536);
    ok = ReadFile(h, text->data() + have, static_cast<DWORD>(text->size() - have), &got, nullptr) != FALSE;
    if (!ok || got == 0) break;
    have += got;
  }
  text->resize(have);
  CloseHandle(h);
  return ok;
}

bool ReplaceFileWhole(const char* path, const std::string& text) {
  CWholeFile file;
  return file.Open(path) && file.Write(text) && file.Commit();
}

bool AppendWhole(const char* path, const std::string& text) {
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  const DWORD end = SetFilePointer(h, 0, nullptr, FILE_END);
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(text.size());
  const bool ok = end != INVALID_SET_FILE_POINTER &&
                  (size == 0 || (WriteFile(h, text.data(), size, &written, nullptr) && written == size));
  if (!ok && end != INVALID_SET_FILE_POINTER && written > 0) {
    SetFilePointer(h, static_cast<LONG>(end), nullptr, FILE_BEGIN);
    SetEndOfFile(h);
  }
  CloseHandle(h);
  if (!ok && !existed) DeleteFileA(path);
  return ok;
}

}  // namespace corvina
