// How adapter discovery lets the user pick one of several matching adapters.
// The shell installs its chooser dialog here; until it does, the first
// candidate is taken.
#pragma once

#include "platform/Win32.h"
#include "platform/afx/ProcessLocal.h"

namespace corvina {

// Runs the chooser modally over the device information set and the member
// indexes of the candidates (two or more, in discovery's order) and returns
// the member index it leaves selected, whatever the dialog's result.
typedef DWORD (*ChooseAdapterProc)(HWND parent, HDEVINFO deviceSet, const DWORD* candidates, int count);

// Takes the first candidate without asking.
DWORD ChooseFirstAdapter(HWND parent, HDEVINFO deviceSet, const DWORD* candidates, int count);

// This header's globals: one copy per process, each starting from the value
// given here (platform/afx/ProcessLocal.h).
struct AdapterChooserGlobals {
  static constexpr char kProgram[] = "Corvina";
  // The chooser in use; never null.
  ChooseAdapterProc g_pfnChooseAdapter_ = ChooseFirstAdapter;
};
AFX_PROCESS_GLOBAL(AdapterChooserGlobals, g_pfnChooseAdapter)
#define g_pfnChooseAdapter g_pfnChooseAdapter_()

}  // namespace corvina
