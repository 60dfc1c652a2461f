// The framework-shaped interface of the platform layer: application object,
// windows and dialogs, controls, strings and collections. Each class has its
// own header under platform/afx/; this header includes them all.
#pragma once

#include "platform/Win32.h"
#include "platform/afx/AfxDefs.h"
#include "platform/afx/ProcessLocal.h"
#include "platform/afx/String.h"
#include "platform/afx/Object.h"
#include "platform/afx/Collections.h"
#include "platform/afx/Geometry.h"
#include "platform/afx/MessageMap.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/Gdi.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DataExchange.h"
#include "platform/afx/Controls.h"
#include "platform/afx/CommonControls.h"
#include "platform/afx/PropertySheet.h"
#include "platform/afx/Kits.h"
#include "platform/afx/FileDialog.h"
