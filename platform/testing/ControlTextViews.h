// What the windows text view says of controls whose contents are not their
// window text: a list view's rows (each cell's text, or "#n" for a cell that
// shows only image n; "*" marks a selected row) and a progress bar's
// position. Read on the control's own thread through its own messages, as
// the picture reads them.
#pragma once

#include "platform/sim/Kernel.h"

namespace kvtest {

void RegisterControlTextViews(sim::Kernel& kernel);

}  // namespace kvtest
