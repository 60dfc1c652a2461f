#include "station/device/AdapterChooser.h"

namespace corvina {

DWORD ChooseFirstAdapter(HWND, HDEVINFO, const DWORD* candidates, int) { return candidates[0]; }

ChooseAdapterProc g_pfnChooseAdapter = ChooseFirstAdapter;

}  // namespace corvina
