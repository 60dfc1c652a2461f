/*
 * The default chooser: returns candidates[0] without a dialog, so the list must not be empty.
 */
#include "station/device/AdapterChooser.h"

namespace corvina {

DWORD ChooseFirstAdapter(HWND, HDEVINFO, const DWORD* candidates, int) { return candidates[0]; }

}  // namespace corvina
