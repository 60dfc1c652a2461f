/*
 * Puts the Win32 section calls on top of the machine's section store and handle table. Creating or
 * opening a section yields a SectionHandle that goes into the table, and MapViewOfFile finds it
 * there again by its handle. UnmapViewOfFile works from the address alone and needs no handle.
 * Errors of the store become the thread's last error.
 */
#include "platform/win32/filemapping.h"

#include <string>

#include "platform/sim/FileMappings.h"
#include "platform/win32/errors.h"

namespace {

sim::FileMappings& Sections() { return sim::TheMachine().Get<sim::FileMappings>(); }
sim::Handles& HandleTable() { return sim::TheMachine().Get<sim::Handles>(); }

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                          DWORD dwMaximumSizeLow, LPCSTR lpName) {
  if (hFile != INVALID_HANDLE_VALUE) return Fail(ERROR_NOT_SUPPORTED);
  // SEC_COMMIT is accepted and dropped, so that the comparison below sees the protection alone.
  DWORD protect = flProtect & ~SEC_COMMIT;
  if (protect != PAGE_READWRITE && protect != PAGE_READONLY) return Fail(ERROR_INVALID_PARAMETER);
  // High 1 and low 0 make 4294967296 bytes; the cast comes first because shifting a 32-bit value
  // by 32 is undefined.
  uint64_t size = (uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  std::shared_ptr<sim::FileMappings::SectionHandle> section;
  bool existed = false;
  DWORD error = Sections().Create(lpName ? lpName : "", size, protect == PAGE_READWRITE, &section, &existed);
  if (error != ERROR_SUCCESS) return Fail(error);
  HANDLE h = HandleTable().Add(section);
  // Set on success too: an existing section also returns a valid handle, and only the last error
  // tells the caller that it was not created now.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) return Fail(ERROR_INVALID_PARAMETER);
  std::shared_ptr<sim::FileMappings::SectionHandle> section;
  // Only the write bit is passed on, so FILE_MAP_ALL_ACCESS counts as writing and FILE_MAP_READ as
  // reading.
  DWORD error = Sections().Open(lpName, (dwDesiredAccess & FILE_MAP_WRITE) != 0, &section);
  if (error != ERROR_SUCCESS) return Fail(error);
  return HandleTable().Add(section);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto section = HandleTable().Get<sim::FileMappings::SectionHandle>(hFileMappingObject);
  if (!section) return Fail(ERROR_INVALID_HANDLE);
  // Copy-on-write views are not offered; FILE_MAP_ALL_ACCESS carries the same bit.
  if (dwDesiredAccess == FILE_MAP_COPY) return Fail(ERROR_NOT_SUPPORTED);
  uint64_t offset = (uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  void* view = nullptr;
  DWORD error =
      Sections().Map(section, (dwDesiredAccess & FILE_MAP_WRITE) != 0, offset, dwNumberOfBytesToMap, &view);
  if (error != ERROR_SUCCESS) return Fail(error);
  SetLastError(ERROR_SUCCESS);
  return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  DWORD error = Sections().Unmap(lpBaseAddress);
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}
