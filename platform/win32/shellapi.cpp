/*
 * Connects the shell's tray and launch calls to the simulated machine. Shell_NotifyIconA turns the
 * caller's variable-length record into a sim::TrayIcon and passes it to sim::Tray according to the
 * message. ShellExecuteA writes a launch record to sim::Launcher and, for a file that names a
 * known program, also starts a process in the simulated kernel.
 */
#include "platform/win32/shellapi.h"

#include <cstddef>
#include <cstring>

#include "platform/sim/Kernel.h"
#include "platform/sim/Launcher.h"
#include "platform/sim/Tray.h"
#include "platform/win32/errors.h"
#include "platform/win32/process.h"
#include "platform/win32/user.h"

namespace {

// True when the caller's record is long enough to hold the field.
#define HAS_FIELD(data, field) \
  ((data)->cbSize >= offsetof(NOTIFYICONDATAA, field) + sizeof(static_cast<NOTIFYICONDATAA*>(nullptr)->field))

// A text field of at most `size` bytes, terminated or not.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
  if (!data || data->cbSize < offsetof(NOTIFYICONDATAA, szTip)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  NOTIFYICONDATAA d{};
  // Working on a zeroed copy means nothing past the caller's cbSize is read, and fields it lacks
  // are zero. d.cbSize keeps the caller's value for the checks below.
  std::memcpy(&d, data, std::min<size_t>(data->cbSize, sizeof d));
  sim::Tray& tray = sim::TheMachine().Get<sim::Tray>();
  sim::TrayIcon icon;
  icon.hwnd = d.hWnd;
  icon.id = d.uID;
  if (d.uFlags & NIF_MESSAGE) icon.callbackMessage = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) icon.icon = d.hIcon;
  if ((d.uFlags & NIF_TIP) && d.cbSize > offsetof(NOTIFYICONDATAA, szTip)) {
    // Older, shorter records carry a 64-byte tooltip.
    size_t room = std::min<size_t>(sizeof d.szTip, d.cbSize - offsetof(NOTIFYICONDATAA, szTip));
    // A 64-byte field yields up to 64 characters, the full 128-byte one at most 127.
    icon.tip = Text(d.szTip, std::min<size_t>(room, sizeof d.szTip - 1));
  }
  if (HAS_FIELD(&d, dwStateMask) && (d.uFlags & NIF_STATE)) icon.state = d.dwState & d.dwStateMask;
  // dwInfoFlags lies after both balloon texts, so its presence proves theirs.
  if (HAS_FIELD(&d, dwInfoFlags) && (d.uFlags & NIF_INFO)) {
    icon.info = Text(d.szInfo, sizeof d.szInfo - 1);
    icon.infoTitle = Text(d.szInfoTitle, sizeof d.szInfoTitle - 1);
    icon.infoFlags = d.dwInfoFlags;
  }
  switch (message) {
    case NIM_ADD: {
      if (!IsWindow(d.hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      DWORD pid = 0;
      GetWindowThreadProcessId(d.hWnd, &pid);
      icon.processId = pid;
      if (!icon.info.empty()) icon.balloons = 1;
      return tray.Add(icon) ? TRUE : FALSE;
    }
    case NIM_MODIFY:
      // The flags go along because icon holds mere defaults for fields the caller did not flag.
      return tray.Modify(d.hWnd, d.uID, icon, d.uFlags) ? TRUE : FALSE;
    case NIM_DELETE:
      return tray.Delete(d.hWnd, d.uID) ? TRUE : FALSE;
    case NIM_SETFOCUS:
    case NIM_SETVERSION:
      // Both messages only report whether the icon exists.
      for (const auto& i : tray.Icons())
        if (i.hwnd == d.hWnd && i.id == d.uID) return TRUE;
      return FALSE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  auto result = [](ULONG_PTR v) { return reinterpret_cast<HINSTANCE>(v); };
  if (!file || !*file) return result(SE_ERR_FNF);
  sim::Kernel& k = sim::TheKernel();
  sim::Launcher& launcher = sim::TheMachine().Get<sim::Launcher>();
  sim::LaunchRecord rec;
  rec.timeMs = k.Now();
  rec.how = "ShellExecute";
  rec.verb = verb && *verb ? verb : "open";
  rec.path = file;
  rec.commandLine = parameters ? parameters : "";
  rec.directory = directory ? directory : "";
  int exitCode = 0;
  // A known program that is listed as missing falls through to the plain launcher path below.
  if (const sim::ProgramInfo* program = sim::FindProgram(file); program && !launcher.IsMissing(file)) {
    // Recorded before the start, so an attempt whose process fails to start is still on record.
    launcher.Record(rec, &exitCode);
    sim::StartOptions options;
    options.currentDirectory = rec.directory;
    auto p = k.StartProcess(program->name, rec.commandLine, options);
    if (p) launcher.SetLastProcessId(p->id);
    // 42 is simply a value above 32, the limit for success.
    return result(p ? 42 : SE_ERR_FNF);
  }
  return result(launcher.Record(rec, &exitCode) ? 42 : SE_ERR_FNF);
}
