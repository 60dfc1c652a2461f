// The body of a test program of the simulated machine that shows one
// modeless dialog from a template and runs its message loop until the
// dialog posts WM_QUIT; 1 when the dialog cannot be made.
#pragma once

#include "platform/Win32.h"

namespace kvtest {

// The dialog's close box ends its program: a dialog procedure starts with
// `if (kvtest::EndsOnClose(h, msg)) return TRUE;`.
inline bool EndsOnClose(HWND h, UINT msg) {
  if (msg != WM_CLOSE) return false;
  DestroyWindow(h);
  PostQuitMessage(0);
  return true;
}

inline int RunDialogProgram(const DLGTEMPLATEDATA& dialog, DLGPROC proc) {
  InitCommonControls();
  HWND h = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, proc, 0);
  if (!h) return 1;
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0)
    if (!IsDialogMessageA(h, &m)) DispatchMessageA(&m);
  return 0;
}

}  // namespace kvtest
