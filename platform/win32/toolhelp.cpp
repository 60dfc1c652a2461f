/*
 * Takes a frozen copy of the running processes and hands it out one record at a time.
 * CreateToolhelp32Snapshot fills a ProcessSnapshot, sorts it and adds it to the kernel's handle
 * table. Process32First and Process32Next both go through FillEntry and differ only in whether the
 * cursor is rewound first. That cursor lives in the snapshot, so callers sharing a handle share
 * one position.
 */
#include "platform/win32/toolhelp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Handles.h"
#include "platform/sim/Kernel.h"
#include "platform/win32/errors.h"

namespace {

struct ProcessRow {
  DWORD id = 0;
  std::string exeFile;
};

// The process list as it stood when the snapshot was taken, walked by
// Process32First/Process32Next.
class ProcessSnapshot : public sim::KernelObject {
 public:
  std::mutex mutex;
  std::vector<ProcessRow> rows;
  size_t next = 0;
};

// A path without a separator is already a file name and is returned whole.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

BOOL FillEntry(HANDLE snapshot, LPPROCESSENTRY32 entry, bool first) {
  auto s = sim::TheKernel().handles.Get<ProcessSnapshot>(snapshot);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Checked before the cursor moves, so a call with a bad record skips no process.
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(s->mutex);
  if (first) s->next = 0;
  if (s->next >= s->rows.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  const ProcessRow& row = s->rows[s->next++];
  // Saved because the memset wipes it; left at zero, it would fail the length check on the next
  // call.
  const DWORD size = entry->dwSize;
  std::memset(entry, 0, sizeof(PROCESSENTRY32));
  entry->dwSize = size;
  entry->th32ProcessID = row.id;
  entry->cntThreads = 1;
  entry->pcPriClassBase = 8;  // normal priority
  // With MAX_PATH at 260 at most 259 characters are copied, leaving room for the terminator.
  const size_t n = std::min(row.exeFile.size(), sizeof(entry->szExeFile) - 1);
  std::memcpy(entry->szExeFile, row.exeFile.data(), n);
  entry->szExeFile[n] = '\0';
  return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD /*th32ProcessID*/) {
  if ((dwFlags & TH32CS_SNAPPROCESS) == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  auto snapshot = std::make_shared<ProcessSnapshot>();
  sim::Kernel& kernel = sim::TheKernel();
  for (const auto& p : kernel.Processes()) {
    std::lock_guard<std::mutex> lock(kernel.mu);
    if (p->ended) continue;
    snapshot->rows.push_back({p->id, FileNameOf(p->exePath)});
  }
  std::sort(snapshot->rows.begin(), snapshot->rows.end(),
            [](const ProcessRow& a, const ProcessRow& b) { return a.id < b.id; });
  return kernel.handles.Add(snapshot);
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return FillEntry(hSnapshot, lppe, true); }

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return FillEntry(hSnapshot, lppe, false); }
