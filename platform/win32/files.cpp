/*
 * Carries out the Win32 file, folder and search calls on a host folder tree through POSIX calls
 * and std::filesystem. A path is first resolved by the simulated disk into its host path and its
 * Windows form; then come the checks for existence, rights and sharing, then the host operation,
 * and last the notes that tell the disk what changed. Open files and searches live as objects in
 * the machine's handle table, where later calls find them by handle and type. Handles to devices
 * take a separate path on which the device does the transfer. Failures leave their code in the
 * thread's last error, except in SHGetFolderPathA, which returns an HRESULT.
 */
#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/BridgeDevice.h"
#include "platform/sim/Devices.h"
#include "platform/sim/WapiProtocolDriver.h"
#include "platform/win32/device.h"
#include "platform/win32/kernel.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Handles.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/win32/errors.h"

namespace fs = std::filesystem;

namespace {

sim::Disk& TheDisk() { return sim::TheMachine().Get<sim::Disk>(); }
sim::Handles& TheHandles() { return sim::TheMachine().Get<sim::Handles>(); }

// A handle passes the transfer check when it has at least one right of the group, so
// FILE_APPEND_DATA alone is enough for WriteFile.
constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

// An open file or folder behind a handle. It owns the descriptor and its entry in the share table,
// and gives both back when the handle is closed or when the object is destroyed, whichever comes
// first.
class FileObject : public sim::KernelObject {
 public:
  ~FileObject() override { Release(); }
  void OnHandleClosed() override { Release(); }

  // Runs from OnHandleClosed and again from the destructor; the flag makes the second run do
  // nothing, so the share entry is not given back twice and a file created later under the same
  // name is not deleted.
  void Release() {
    if (released_) return;
    released_ = true;
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (shares) shares->Unshare(host, shareId);
    // The object's own share entry is gone by now, so only entries of other handles can hold the
    // deletion back. CreateFileA sets shares on each object that gets deleteOnClose, so the
    // pointer is not null here.
    if (deleteOnClose && !shares->LockedAgainstDelete(host)) {
      std::error_code ec;
      fs::remove(host, ec);
      shares->NoteDeletedOnClose();
    }
  }

  // Stays -1 for a folder handle and returns to -1 on release; calls that need file content test
  // for this.
  int fd = -1;
  std::string host;
  std::string win;
  DWORD access = 0;
  // True when the handle may append but has no general write right; WriteFile then ignores the
  // file pointer.
  bool appendOnly = false;
  bool deleteOnClose = false;
  // The file pointer. Plain transfers and seeks move it, overlapped transfers leave it alone, and
  // it may lie beyond the end of the file.
  uint64_t position = 0;
  uint64_t shareId = 0;
  std::shared_ptr<sim::Disk::ShareTable> shares;

 private:
  bool released_ = false;
};

// One search result: the name to report and the host path to read its data from. For "." and ".."
// the path is the searched folder itself.
struct FindEntry {
  std::string name;
  std::string host;
};

// A search in progress. The names are gathered once by FindFirstFileA, so files created later do
// not show up; next is the index of the entry the following FindNextFileA call reports.
class FindObject : public sim::KernelObject {
 public:
  std::vector<FindEntry> entries;
  size_t next = 0;
};

// Returns FALSE so that a caller can set the error and leave in one statement; functions returning
// bool use it the same way.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// ERROR_FILE_NOT_FOUND when the folder that should hold `p` exists, else
// ERROR_PATH_NOT_FOUND.
DWORD MissingError(const sim::Disk::Path& p) {
  std::error_code ec;
  return fs::is_directory(fs::path(p.host).parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Goes by the owner's write bit alone. A file that cannot be examined counts as not read-only, so
// callers test for existence first.
bool ReadOnly(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// Unix time 0 becomes 116444736000000000, which is then split into its low and high 32 bits.
// Nanoseconds below a full interval are dropped: 250 ns adds 2.
FILETIME ToFileTime(const struct timespec& ts) {
  // 100-nanosecond intervals since 1601-01-01.
  uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + ts.tv_nsec / 100;
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// A file always carries ARCHIVE and a folder DIRECTORY, with READONLY added when the owner's write
// bit is off: a folder without it gives 0x11. The last error is left to the caller.
DWORD AttributesOf(const std::string& host) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

// Clearing the record first matters twice: an entry that vanished since the search began is
// reported with zero attributes and size, and the name, cut to MAX_PATH - 1 characters, keeps its
// ending zero. The modification time serves for the three time fields.
void FillFindData(const FindEntry& e, LPWIN32_FIND_DATAA d) {
  std::memset(d, 0, sizeof *d);
  struct stat st;
  if (::stat(e.host.c_str(), &st) == 0) {
    d->dwFileAttributes = AttributesOf(e.host);
    d->ftCreationTime = d->ftLastAccessTime = d->ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
      d->nFileSizeLow = static_cast<DWORD>(st.st_size);
      d->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    }
  }
  std::strncpy(d->cFileName, e.name.c_str(), MAX_PATH - 1);
}

// Matches without regard to case, by recursion on the rest of both strings. A star tries to take
// nothing, then one character more each time, up to the end. For "*.tx?" and "a.txt" the star
// first takes nothing and fails on "a", then takes "a"; ".tx" matches and the question mark takes
// the last "t". A question mark needs a character, so it does not match at the end.
bool WildMatch(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  if (*p == '*') {
    for (;; ++s) {
      if (WildMatch(p + 1, s)) return true;
      if (*s == '\0') return false;
    }
  }
  if (*s == '\0') return false;
  if (*p != '?' && sim::FoldCase(*p) != sim::FoldCase(*s)) return false;
  return WildMatch(p + 1, s + 1);
}

// Copies `text` with its zero when it fits: returns its length, else the size
// needed with the zero.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

// Null both for an unknown handle and for one of another kind, such as a search or device handle.
std::shared_ptr<FileObject> GetFile(HANDLE h) { return TheHandles().Get<FileObject>(h); }

// Sets the last error itself, so callers only return their own failure value. With wildcards set,
// the resolver is told to accept a pattern, as the search and full-path calls need.
bool ResolveOrFail(LPCSTR path, sim::Disk::Path* p, bool wildcards = false) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD e = TheDisk().Resolve(path, p, wildcards)) return Fail(e);
  return true;
}

}  // namespace

// Opens a device, a folder or a file, in that order of testing. For a file, the checks for
// existence, rights and the read-only mark come first, then the share entry is taken, and only
// then is the host file opened, so a refused call has not created or emptied anything. Failures
// return INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string_view name = lpFileName;
  if (name.substr(0, 4) == "\\\\.\\") {
    DWORD error = ERROR_FILE_NOT_FOUND;
    sim::TheMachine().Get<sim::BridgeDevice>();  // registers its name on first use
    sim::TheMachine().Get<sim::WapiProtocolDriver>();
    auto dev = sim::OpenDevice(std::string(name.substr(4)), &error);
    if (!dev) {
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return TheHandles().Add(dev);
  }
  // The five dispositions run from CREATE_NEW (1) to TRUNCATE_EXISTING (5), so a range test covers
  // them.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  sim::Disk::Path p;
  if (!ResolveOrFail(lpFileName, &p)) return INVALID_HANDLE_VALUE;
  std::error_code ec;
  struct stat st;
  const bool exists = ::stat(p.host.c_str(), &st) == 0;
  const bool isDir = exists && S_ISDIR(st.st_mode);
  auto failWith = [](DWORD e) {
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  };
  if (p.root || isDir) {
    // A folder opens only for its attributes (backup semantics).
    if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || dwCreationDisposition == CREATE_NEW ||
        dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)
      return failWith(ERROR_ACCESS_DENIED);
    // The descriptor stays -1 and the access 0, so transfers and size queries on a folder handle
    // fail. It takes no share entry either, and its release has nothing to undo on the disk.
    auto f = std::make_shared<FileObject>();
    f->host = p.host;
    f->win = p.win;
    SetLastError(ERROR_SUCCESS);
    return TheHandles().Add(f);
  }
  // Folders have been handled above, so a name ending in a separator here would mean a file or
  // nothing.
  if (p.trailingSeparator) return failWith(ERROR_INVALID_NAME);
  // Of the missing names, only CREATE_NEW, CREATE_ALWAYS and OPEN_ALWAYS go on, and they need the
  // parent folder to exist and the right to create in it. For an existing file, CREATE_NEW fails
  // and the others need the requested rights on the file itself.
  if (!exists) {
    if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING)
      return failWith(MissingError(p));
    if (!fs::is_directory(fs::path(p.host).parent_path(), ec)) return failWith(ERROR_PATH_NOT_FOUND);
    if (DWORD e = TheDisk().CheckCreate(p.host, false)) return failWith(e);
  } else if (dwCreationDisposition == CREATE_NEW) {
    return failWith(ERROR_FILE_EXISTS);
  } else if (DWORD e = TheDisk().CheckAccess(
                 p.host, dwDesiredAccess | ((dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) ? DELETE : 0))) {
    return failWith(e);
  }
  bool wantsWrite = (dwDesiredAccess & kWriteRights) != 0;
  bool truncate = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING);
  // The read-only mark blocks writing, emptying and deletion on close, but a plain read still
  // opens.
  if (exists && (wantsWrite || truncate || (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE)) &&
      !(st.st_mode & S_IWUSR))
    return failWith(ERROR_ACCESS_DENIED);
  if (truncate && !wantsWrite) return failWith(ERROR_ACCESS_DENIED);

  auto shares = TheDisk().Shares();
  DWORD shareAccess = dwDesiredAccess;
  // Deletion on close is a delete access for the share check, even when the caller did not ask for
  // the DELETE right.
  if (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) shareAccess |= DELETE;
  uint64_t shareId = 0;
  // Must come before open: O_TRUNC would otherwise empty a file whose other users do not share it
  // for writing. From here to the point where the object takes over shareId, a failure has to give
  // the entry back.
  if (DWORD e = shares->Share(p.host, shareAccess, dwShareMode, &shareId)) return failWith(e);

  int flags = O_CLOEXEC | O_NOFOLLOW;
  bool wantsRead = (dwDesiredAccess & kReadRights) != 0;
  flags |= wantsWrite ? (wantsRead ? O_RDWR : O_WRONLY) : O_RDONLY;
  // O_EXCL makes the open fail if a file of that name has appeared since the stat above, so a file
  // reported as new really is. O_NOFOLLOW likewise refuses a link as the last part of the path.
  if (!exists) flags |= O_CREAT | O_EXCL;
  if (truncate) flags |= O_TRUNC;
  int fd = ::open(p.host.c_str(), flags, 0666);
  if (fd < 0) {
    shares->Unshare(p.host, shareId);
    return failWith(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
  }
  // Done after the open, because the mode does not affect a descriptor already open: the creator
  // can still write through this handle, while later opens see the file as read-only.
  if (!exists && (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY)) ::fchmod(fd, 0444);
  if (!exists) TheDisk().NoteCreated(p.host);
  if (!exists || truncate) TheDisk().NoteChange(p.host, !exists);
  auto f = std::make_shared<FileObject>();
  f->fd = fd;
  f->host = p.host;
  f->win = p.win;
  f->access = dwDesiredAccess;
  // FILE_APPEND_DATA alone gives true; together with FILE_WRITE_DATA or GENERIC_WRITE the handle
  // writes at the file pointer as usual.
  f->appendOnly = (dwDesiredAccess & FILE_APPEND_DATA) &&
                  !(dwDesiredAccess & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL));
  f->deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  f->shareId = shareId;
  f->shares = shares;
  // Only the dispositions that accept both cases report this. OPEN_EXISTING succeeds with
  // ERROR_SUCCESS, since the caller knows that the file was there.
  bool existed = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  HANDLE h = TheHandles().Add(f);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

namespace {

// The checks ReadFile and WriteFile share; null (the error set) when the
// transfer cannot start. *pos is where it starts.
std::shared_ptr<FileObject> StartTransfer(HANDLE hFile, const void* buffer, DWORD bytes, LPDWORD done,
                                          LPOVERLAPPED overlapped, DWORD rights, uint64_t* pos) {
  auto f = GetFile(hFile);
  if (!f) {
    // A live handle of another kind gives ERROR_INVALID_FUNCTION, so the caller can tell it from a
    // handle that does not exist.
    Fail(TheHandles().GetObject(hFile) ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The first check that fails decides the code. A null buffer is accepted for a transfer of 0
  // bytes, and a folder handle ends in ERROR_ACCESS_DENIED through its descriptor of -1.
  DWORD error = ERROR_SUCCESS;
  if (!done && !overlapped)
    error = ERROR_INVALID_PARAMETER;
  else if (f->fd < 0 || !(f->access & rights))
    error = ERROR_ACCESS_DENIED;
  else if (!buffer && bytes)
    error = ERROR_NOACCESS;
  if (error != ERROR_SUCCESS) {
    Fail(error);
    return nullptr;
  }
  *pos = overlapped ? (overlapped->Offset | (static_cast<uint64_t>(overlapped->OffsetHigh) << 32)) : f->position;
  return f;
}

// Reports a finished transfer: an overlapped one in its record, a plain one
// by moving the file pointer.
BOOL FinishTransfer(FileObject& f, uint64_t pos, size_t moved, LPDWORD done, LPOVERLAPPED overlapped) {
  if (done) *done = static_cast<DWORD>(moved);
  if (overlapped) {
    overlapped->Internal = 0;
    overlapped->InternalHigh = moved;
  } else {
    // Set from the start of the transfer and not added to the old pointer, because an append
    // starts at the end of the file: pointer 0, size 100 and 20 bytes written leave it at 120.
    f.position = pos + moved;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace

namespace {

// A transfer on a device handle: the device decides; a read may pend.
BOOL DeviceTransfer(sim::DeviceFile& device, void* buffer, DWORD bytes, LPDWORD done, LPOVERLAPPED overlapped,
                    bool write) {
  if (!done && !overlapped) return Fail(ERROR_INVALID_PARAMETER);
  if (overlapped) {
    // Marked before the call, so that what the device stores in the record for a pending request
    // is not overwritten afterwards.
    overlapped->Internal = STATUS_PENDING_VALUE;
    overlapped->InternalHigh = 0;
  }
  DWORD moved = 0;
  DWORD error = ERROR_SUCCESS;
  bool ok = write ? device.Write(buffer, bytes, &moved, overlapped, &error)
                  : device.Read(buffer, bytes, &moved, overlapped, &error);
  // A pending transfer counts as not ok here, so the caller sees 0 bytes until it has completed.
  if (done) *done = ok ? moved : 0;
  if (ok) {
    if (overlapped) {
      overlapped->Internal = ERROR_SUCCESS;
      overlapped->InternalHigh = moved;
      // Signalled last, so a thread woken by the event finds the status and the byte count already
      // in the record.
      if (overlapped->hEvent) SetEvent(overlapped->hEvent);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  // A pending request keeps its pending mark; only a real failure replaces it with the error.
  if (overlapped && error != ERROR_IO_PENDING) {
    overlapped->Internal = error;
  }
  // A pending transfer also returns FALSE, with ERROR_IO_PENDING as the last error. A device that
  // fails without giving a code is reported as ERROR_GEN_FAILURE.
  return Fail(error ? error : ERROR_GEN_FAILURE);
}

}  // namespace

// Reads at an explicit offset, so the host descriptor's own position plays no part. Reaching the
// end of the file is a success with fewer bytes: 8 bytes asked at position 6 of a 10-byte file
// give 4, and the next read gives TRUE with 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  if (auto device = TheHandles().Get<sim::DeviceFile>(hFile))
    return DeviceTransfer(*device, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped, false);
  uint64_t pos = 0;
  auto f = StartTransfer(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped, kReadRights, &pos);
  if (!f) return FALSE;
  size_t done = 0;
  while (done < nNumberOfBytesToRead) {
    ssize_t n = ::pread(f->fd, static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done,
                        static_cast<off_t>(pos + done));
    if (n < 0) {
      // A signal can interrupt the call before a byte has moved; the same range is then asked for
      // again.
      if (errno == EINTR) continue;
      return Fail(ERROR_GEN_FAILURE);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return FinishTransfer(*f, pos, done, lpNumberOfBytesRead, lpOverlapped);
}

// Works like ReadFile, but asks the disk for space first and writes only what it grants. The loop
// is needed because pwrite may take fewer bytes than it was given.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (auto device = TheHandles().Get<sim::DeviceFile>(hFile))
    return DeviceTransfer(*device, const_cast<LPVOID>(lpBuffer), nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                          lpOverlapped, true);
  uint64_t pos = 0;
  auto f = StartTransfer(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped, kWriteRights,
                         &pos);
  if (!f) return FALSE;
  // Replaces both the file pointer and an offset given in the overlapped record with the current
  // end of the file.
  if (f->appendOnly) {
    struct stat st;
    if (::fstat(f->fd, &st) == 0) pos = static_cast<uint64_t>(st.st_size);
  }
  // A disk that fills takes what fits, and the write then fails.
  const size_t admitted = TheDisk().TakeSpace(nNumberOfBytesToWrite);
  if (admitted) TheDisk().NoteChange(f->host, false);
  size_t done = 0;
  while (done < admitted) {
    ssize_t n = ::pwrite(f->fd, static_cast<const char*>(lpBuffer) + done, admitted - done,
                         static_cast<off_t>(pos + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_GEN_FAILURE);
    }
    done += static_cast<size_t>(n);
  }
  if (admitted < nNumberOfBytesToWrite) {
    // With 100 bytes asked and 60 granted, the 60 are written, counted and passed by the pointer,
    // yet the call fails. Fail has to follow FinishTransfer, which sets the last error to
    // ERROR_SUCCESS.
    FinishTransfer(*f, pos, done, lpNumberOfBytesWritten, lpOverlapped);
    return Fail(ERROR_DISK_FULL);
  }
  return FinishTransfer(*f, pos, done, lpNumberOfBytesWritten, lpOverlapped);
}

namespace {

// Moves the file pointer without touching the file. It is stored only after the checks pass: from
// position 10, a move of -4 gives 6, while -11 gives ERROR_NEGATIVE_SEEK and leaves 10. There is
// no upper check against the file size, so a later write or SetEndOfFile can extend the file.
bool Seek(const std::shared_ptr<FileObject>& f, int64_t distance, DWORD method, uint64_t* result) {
  int64_t base = 0;
  if (method == FILE_BEGIN) {
    base = 0;
  } else if (method == FILE_CURRENT) {
    base = static_cast<int64_t>(f->position);
  } else if (method == FILE_END) {
    struct stat st;
    // Only FILE_END needs the file's size, so a folder handle fails here but can still be moved by
    // the other two methods.
    if (f->fd < 0 || ::fstat(f->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
    base = st.st_size;
  } else {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  int64_t next = base + distance;
  if (next < 0) return Fail(ERROR_NEGATIVE_SEEK);
  f->position = static_cast<uint64_t>(next);
  *result = f->position;
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto f = GetFile(hFile);
  if (!f) {
    Fail(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the low part is a signed distance, so -1 moves back one byte. With one,
  // the low part is only the lower 32 bits: high 0 and low -1 mean 4294967295 forward, and high -1
  // with low -1 means one byte back.
  int64_t distance = lpDistanceToMoveHigh
                         ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh))
                                                 << 32) |
                                                static_cast<uint32_t>(lDistanceToMove))
                         : static_cast<int64_t>(lDistanceToMove);
  uint64_t r = 0;
  if (!Seek(f, distance, dwMoveMethod, &r)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(r >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER. The caller then tells
  // success by the last error, which Seek has set to ERROR_SUCCESS.
  return static_cast<DWORD>(r);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
  auto f = GetFile(hFile);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  uint64_t r = 0;
  if (!Seek(f, liDistanceToMove.QuadPart, dwMoveMethod, &r)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = static_cast<LONGLONG>(r);
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto f = GetFile(hFile);
  struct stat st;
  if (!f || f->fd < 0 || ::fstat(f->fd, &st) != 0) {
    Fail(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE, and only this value tells
  // the two apart. A file of 5368709120 bytes gives high 1 and low 0x40000000.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(st.st_size);
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto f = GetFile(hFile);
  struct stat st;
  if (!f || f->fd < 0 || ::fstat(f->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE);
  if (lpFileSize) lpFileSize->QuadPart = st.st_size;
  return TRUE;
}

// Cuts or extends the file to the file pointer, so callers seek first and then call this.
BOOL SetEndOfFile(HANDLE hFile) {
  auto f = GetFile(hFile);
  if (!f || f->fd < 0) return Fail(ERROR_INVALID_HANDLE);
  if (!(f->access & kWriteRights)) return Fail(ERROR_ACCESS_DENIED);
  struct stat st;
  // Only growth needs space: pointer 150 in a 100-byte file asks for 50 bytes. If the disk grants
  // less, the file keeps its length.
  if (::fstat(f->fd, &st) == 0 && f->position > static_cast<uint64_t>(st.st_size)) {
    const size_t growth = static_cast<size_t>(f->position - static_cast<uint64_t>(st.st_size));
    if (TheDisk().TakeSpace(growth) < growth) return Fail(ERROR_DISK_FULL);
  }
  TheDisk().NoteChange(f->host, false);
  if (::ftruncate(f->fd, static_cast<off_t>(f->position)) != 0) return Fail(ERROR_DISK_FULL);
  return TRUE;
}

// WriteFile hands its bytes straight to the host and this layer buffers nothing, so only the
// handle and its write right are checked.
BOOL FlushFileBuffers(HANDLE hFile) {
  auto f = GetFile(hFile);
  if (!f || f->fd < 0) return Fail(ERROR_INVALID_HANDLE);
  if (!(f->access & kWriteRights)) return Fail(ERROR_ACCESS_DENIED);
  return TRUE;
}

// The order of the checks decides the error: a missing file first, then a folder or a read-only
// file, then missing rights, then a handle that does not share deletion.
BOOL DeleteFileA(LPCSTR lpFileName) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpFileName, &p)) return FALSE;
  std::error_code ec;
  if (!fs::exists(p.host, ec)) return Fail(MissingError(p));
  if (fs::is_directory(p.host, ec) || p.root) return Fail(ERROR_ACCESS_DENIED);
  if (ReadOnly(p.host)) return Fail(ERROR_ACCESS_DENIED);
  if (DWORD e = TheDisk().CheckDelete(p.host)) return Fail(e);
  if (TheDisk().Shares()->LockedAgainstDelete(p.host)) return Fail(ERROR_SHARING_VIOLATION);
  TheDisk().NoteChange(p.host);
  const bool removed = fs::remove(p.host, ec);
  // Noted whether or not the removal worked, while NoteRemoved below is kept for a file that is
  // really gone.
  TheDisk().NoteNamesChanged(p.host);
  if (!removed) return Fail(ERROR_ACCESS_DENIED);
  TheDisk().NoteRemoved(p.host);
  return TRUE;
}

// Renames or moves a file or folder. The checks on both names come before the first change, so a
// refusal by them leaves both as they were.
BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  sim::Disk::Path from, to;
  if (!ResolveOrFail(lpExistingFileName, &from) || !ResolveOrFail(lpNewFileName, &to)) return FALSE;
  std::error_code ec;
  if (!fs::exists(from.host, ec)) return Fail(MissingError(from));
  if (from.root || to.root) return Fail(ERROR_ACCESS_DENIED);
  auto shares = TheDisk().Shares();
  if (shares->LockedAgainstDelete(from.host)) return Fail(ERROR_SHARING_VIOLATION);
  // True for a rename that changes only the case, such as a.txt to A.TXT. The target found is then
  // the source itself, so it must be neither refused as existing nor removed.
  bool sameFile = sim::EqualNoCase(from.host, to.host);
  if (!sameFile && fs::exists(to.host, ec)) {
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING) || fs::is_directory(to.host, ec)) return Fail(ERROR_ALREADY_EXISTS);
    if (ReadOnly(to.host)) return Fail(ERROR_ACCESS_DENIED);
    if (shares->LockedAgainstDelete(to.host)) return Fail(ERROR_SHARING_VIOLATION);
  }
  if (!fs::is_directory(fs::path(to.host).parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND);
  if (DWORD e = TheDisk().CheckDelete(from.host)) return Fail(e);
  if (!sameFile) {
    // Replacing a file needs the right to delete it; a name not yet in use needs the right to
    // create it.
    DWORD e = fs::exists(to.host, ec) ? TheDisk().CheckDelete(to.host) : TheDisk().CheckCreate(to.host, false);
    if (e) return Fail(e);
  }
  // The new name's last part keeps the case it was given.
  fs::path target = fs::path(to.host).parent_path() / to.win.substr(to.win.find_last_of('\\') + 1);
  TheDisk().NoteChange(from.host);
  TheDisk().NoteChange(to.host);
  // A case-only rename goes straight to the new spelling. In the other branch an existing target
  // is removed first, never when it is the source.
  if (sameFile && !fs::exists(target, ec)) {
    fs::rename(from.host, target, ec);
  } else {
    if (!sameFile && fs::exists(to.host, ec)) fs::remove(to.host, ec);
    fs::rename(from.host, target, ec);
  }
  // Both names are noted before the result is looked at, because the old target may be gone even
  // if the rename failed.
  TheDisk().NoteNamesChanged(from.host);
  TheDisk().NoteNamesChanged(to.host);
  if (ec) return Fail(ERROR_ACCESS_DENIED);
  TheDisk().NoteMoved(from.host, target.string());
  return TRUE;
}

// With no flags an existing target gives ERROR_ALREADY_EXISTS, though a rename that changes only
// the case still works.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileExA(lpExistingFileName, lpNewFileName, 0);
}

// Copies one file while holding share entries on both names, as if each were open. After both are
// taken, errors are gathered in ec instead of returning, so that the two Unshare calls are always
// reached.
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  sim::Disk::Path from, to;
  if (!ResolveOrFail(lpExistingFileName, &from) || !ResolveOrFail(lpNewFileName, &to)) return FALSE;
  std::error_code ec;
  if (!fs::exists(from.host, ec)) return Fail(MissingError(from));
  if (fs::is_directory(from.host, ec)) return Fail(ERROR_ACCESS_DENIED);
  if (to.root || fs::is_directory(to.host, ec)) return Fail(ERROR_ACCESS_DENIED);
  bool exists = fs::exists(to.host, ec);
  if (exists && bFailIfExists) return Fail(ERROR_FILE_EXISTS);
  if (exists && ReadOnly(to.host)) return Fail(ERROR_ACCESS_DENIED);
  if (!fs::is_directory(fs::path(to.host).parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND);
  if (DWORD e = TheDisk().CheckAccess(from.host, GENERIC_READ)) return Fail(e);
  if (DWORD e = exists ? TheDisk().CheckAccess(to.host, GENERIC_WRITE) : TheDisk().CheckCreate(to.host, false))
    return Fail(e);
  auto shares = TheDisk().Shares();
  uint64_t readId = 0, writeId = 0;
  // The source lets others go on reading; the target, with share mode 0, is shared with nobody
  // during the copy.
  if (DWORD e = shares->Share(from.host, GENERIC_READ, FILE_SHARE_READ, &readId)) return Fail(e);
  if (DWORD e = shares->Share(to.host, GENERIC_WRITE, 0, &writeId)) {
    shares->Unshare(from.host, readId);
    return Fail(e);
  }
  const auto size = fs::file_size(from.host, ec);
  // Too little space is turned into an ec value, which skips the copy and becomes ERROR_DISK_FULL
  // at the end. An existing target then keeps its old content.
  if (!ec && TheDisk().TakeSpace(static_cast<size_t>(size)) < size) ec = std::make_error_code(std::errc::no_space_on_device);
  if (!ec) {
    TheDisk().NoteChange(to.host);
    fs::copy_file(from.host, to.host, fs::copy_options::overwrite_existing, ec);
    TheDisk().NoteNamesChanged(to.host);
    // An overwritten target was there before and is not noted as created.
    if (!ec && !exists) TheDisk().NoteCreated(to.host);
  }
  shares->Unshare(from.host, readId);
  shares->Unshare(to.host, writeId);
  if (ec) return Fail(ec == std::errc::no_space_on_device ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpPathName, &p)) return FALSE;
  // The descriptor the caller gives: its DACL becomes the folder's own; none
  // (or one without a DACL) leaves the folder what its parent hands down.
  std::string dacl;
  if (lpSecurityAttributes && lpSecurityAttributes->lpSecurityDescriptor) {
    const auto* block = static_cast<const char*>(lpSecurityAttributes->lpSecurityDescriptor);
    // The descriptor is a block that starts with the tag "SDDL" and has its text from byte 8 on.
    // The text must end with a zero, since the string below is read up to it.
    if (std::memcmp(block, "SDDL", 4) != 0) return Fail(ERROR_INVALID_SECURITY_DESCR);
    std::string text(block + 8);
    if (text.find("D:") != std::string::npos) dacl = text;
  }
  std::error_code ec;
  if (p.root || fs::exists(p.host, ec)) return Fail(ERROR_ALREADY_EXISTS);
  if (!fs::is_directory(fs::path(p.host).parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND);
  if (DWORD e = TheDisk().CheckCreate(p.host, true)) return Fail(e);
  const bool made = fs::create_directory(p.host, ec);
  TheDisk().NoteNamesChanged(p.host);
  if (!made) return Fail(ERROR_ACCESS_DENIED);
  TheDisk().NoteCreated(p.host);
  // If the disk does not accept the rights, the new folder is taken away again and both notes are
  // made, so the failed call does not leave a folder with the wrong rights.
  if (!dacl.empty() && !TheDisk().SetRights(p.host, dacl)) {
    fs::remove(p.host, ec);
    TheDisk().NoteRemoved(p.host);
    TheDisk().NoteNamesChanged(p.host);
    return Fail(ERROR_INVALID_SECURITY_DESCR);
  }
  return TRUE;
}

// Removes only an empty folder. A file gives ERROR_DIRECTORY and a folder with content
// ERROR_DIR_NOT_EMPTY, both before the rights are checked.
BOOL RemoveDirectoryA(LPCSTR lpPathName) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpPathName, &p)) return FALSE;
  std::error_code ec;
  if (p.root) return Fail(ERROR_ACCESS_DENIED);
  if (!fs::exists(p.host, ec)) return Fail(MissingError(p));
  if (!fs::is_directory(p.host, ec)) return Fail(ERROR_DIRECTORY);
  if (!fs::is_empty(p.host, ec)) return Fail(ERROR_DIR_NOT_EMPTY);
  if (DWORD e = TheDisk().CheckDelete(p.host)) return Fail(e);
  const bool removed = fs::remove(p.host, ec);
  TheDisk().NoteNamesChanged(p.host);
  if (!removed) return Fail(ERROR_ACCESS_DENIED);
  TheDisk().NoteRemoved(p.host);
  return TRUE;
}

// Gathers the results of the search at once, returns the first in the caller's record and keeps
// the list behind the handle for FindNextFileA. A search that finds nothing gives
// INVALID_HANDLE_VALUE, so there is no handle to close.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  sim::Disk::Path p;
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!ResolveOrFail(lpFileName, &p, true)) return INVALID_HANDLE_VALUE;
  auto find = std::make_shared<FindObject>();
  std::error_code ec;
  bool wild = p.leaf.find_first_of("*?") != std::string::npos;
  if (p.root || p.trailingSeparator) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!wild) {
    if (!fs::exists(p.host, ec)) {
      SetLastError(MissingError(p));
      return INVALID_HANDLE_VALUE;
    }
    // The name comes from the host path and not from the caller's text.
    find->entries.push_back(FindEntry{fs::path(p.host).filename().string(), p.host});
  } else {
    fs::path folder = fs::path(p.host).parent_path();
    if (!fs::is_directory(folder, ec)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    std::string pattern = p.win.substr(p.win.find_last_of('\\') + 1);
    // "*.*" has to be handled apart: WildMatch would demand a dot and miss a name such as README.
    bool all = pattern == "*.*" || pattern == "*";
    // C:\*.txt has one backslash and searches the drive's root, which has no "." and ".." entries;
    // C:\logs\*.txt has two.
    bool folderIsRoot = std::count(p.win.begin(), p.win.end(), '\\') == 1;
    if (!folderIsRoot) {
      for (const char* dot : {".", ".."})
        if (all || WildMatch(pattern.c_str(), dot)) find->entries.push_back(FindEntry{dot, folder.string()});
    }
    std::vector<FindEntry> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string n = it->path().filename().string();
      // Links on the host are left out of the results.
      if (it->is_symlink(ec)) continue;
      if (all || WildMatch(pattern.c_str(), n.c_str())) found.push_back(FindEntry{n, it->path().string()});
    }
    // The host lists a folder in no set order; sorting makes the results repeatable. The dot
    // entries are already in the list and stay in front.
    std::sort(found.begin(), found.end(),
              [](const FindEntry& a, const FindEntry& b) { return sim::LessNoCase(a.name, b.name); });
    find->entries.insert(find->entries.end(), found.begin(), found.end());
    if (find->entries.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  FillFindData(find->entries[0], lpFindFileData);
  // Entry 0 has just been handed out, so the next call continues with entry 1.
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return TheHandles().Add(find);
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  auto find = TheHandles().Get<FindObject>(hFindFile);
  if (!find) return Fail(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
  // The index stays at the end, so further calls give the same error until the handle is closed.
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  FillFindData(find->entries[find->next++], lpFindFileData);
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  // The type is checked before closing, so a file handle passed by mistake stays open.
  if (!TheHandles().Get<FindObject>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
  TheHandles().Close(hFindFile);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpFileName, &p)) return INVALID_FILE_ATTRIBUTES;
  DWORD a = AttributesOf(p.host);
  if (a == INVALID_FILE_ATTRIBUTES) {
    SetLastError(MissingError(p));
    return a;
  }
  if (p.trailingSeparator && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return a;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpFileName, &p)) return FALSE;
  struct stat st;
  if (::stat(p.host.c_str(), &st) != 0) return Fail(MissingError(p));
  mode_t mode = st.st_mode & 07777;
  // Only the read-only attribute has an effect. Setting it clears the write bits, 0644 to 0444;
  // leaving it out gives back the owner's bit alone, so 0444 becomes 0644.
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | 0200);
  if (::chmod(p.host.c_str(), mode) != 0) return Fail(ERROR_ACCESS_DENIED);
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  return CopyOut(TheDisk().CurrentDirectory(), lpBuffer, nBufferLength);
}

// Accepts an existing folder only, and stores its Windows path rebuilt from the host path below
// the drive's root.
BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpPathName, &p)) return FALSE;
  std::error_code ec;
  if (!fs::exists(p.host, ec)) return Fail(MissingError(p));
  if (!fs::is_directory(p.host, ec)) return Fail(ERROR_DIRECTORY);
  // Keep the case of the names as they are on the disk.
  std::string win = p.win.substr(0, 3);
  fs::path driveRoot = fs::path(TheDisk().HostPath(win));
  fs::path rel = fs::path(p.host).lexically_relative(driveRoot);
  bool first = true;
  for (const auto& part : rel) {
    if (part == ".") continue;
    // The drive prefix already ends in a backslash, so the first part goes on without one: Users
    // and Public give C:\Users\Public.
    win += (first ? "" : "\\") + part.string();
    first = false;
  }
  TheDisk().SetCurrentDirectory(win);
  return TRUE;
}

// Works on the text of the path: the file need not exist, and a pattern is accepted. A separator
// at the end is put back, except for a root, which has its own.
DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  sim::Disk::Path p;
  if (!ResolveOrFail(lpFileName, &p, true)) return 0;
  std::string full = p.win;
  if (p.trailingSeparator && !p.root) full += '\\';
  DWORD r = CopyOut(full, lpBuffer, nBufferLength);
  // The two are equal only when the text was copied. For C:\a, a buffer of 5 returns 4, while a
  // buffer of 4 returns 5, the size needed; lpFilePart is then left untouched, as there is no text
  // to point into.
  if (lpFilePart && r == full.size()) {
    size_t slash = full.find_last_of('\\');
    *lpFilePart = (slash + 1 < full.size()) ? lpBuffer + slash + 1 : nullptr;
  }
  return r;
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return CopyOut(sim::TheMachine().Get<sim::Os>().SystemFolder(), lpBuffer, uSize);
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return CopyOut(sim::TheMachine().Get<sim::Os>().WindowsFolder(), lpBuffer, uSize);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  sim::Os& os = sim::TheMachine().Get<sim::Os>();
  // The backslash is added before the copy, so it counts in the length returned and in the size
  // needed.
  return CopyOut(os.TempFolder(os.Current().user) + "\\", lpBuffer, nBufferLength);
}

HRESULT SHGetFolderPathA(HWND /*hwnd*/, int csidl, HANDLE /*hToken*/, DWORD /*dwFlags*/, LPSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  sim::Os& os = sim::TheMachine().Get<sim::Os>();
  std::string user = os.Current().user;
  std::string folder;
  // The low byte selects the folder and the flags lie above it: 0x801A is CSIDL_APPDATA (0x1A)
  // with CSIDL_FLAG_CREATE.
  switch (csidl & 0xFF) {
    case CSIDL_PERSONAL: folder = os.DocumentsFolder(user); break;
    case CSIDL_APPDATA: folder = os.AppDataFolder(user); break;
    case CSIDL_LOCAL_APPDATA: folder = os.LocalAppDataFolder(user); break;
    case CSIDL_COMMON_APPDATA: folder = os.CommonAppDataFolder(); break;
    case CSIDL_WINDOWS: folder = os.WindowsFolder(); break;
    case CSIDL_SYSTEM: folder = os.SystemFolder(); break;
    case CSIDL_PROGRAM_FILES: folder = os.ProgramFilesFolder(); break;
    default:
      pszPath[0] = '\0';
      return E_INVALIDARG;
  }
  sim::Disk& disk = TheDisk();
  // A missing folder is an error unless the caller passed CSIDL_FLAG_CREATE and it can be made. On
  // these failures the path is emptied.
  if (!disk.IsDirectory(folder) && !((csidl & CSIDL_FLAG_CREATE) && disk.MakeDirectories(folder))) {
    pszPath[0] = '\0';
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  // The buffer must hold MAX_PATH characters however short the path is, because strncpy fills the
  // rest with zeros.
  std::strncpy(pszPath, folder.c_str(), MAX_PATH - 1);
  pszPath[MAX_PATH - 1] = '\0';
  return S_OK;
}
