/*
 * Forwards per-process record lookups and slot numbering to the simulator, copying the type
 * descriptor into its form.
 */
#include "platform/afx/ProcessLocal.h"

#include "platform/sim/Process.h"

void* AfxGetProcessLocal(const AFX_PROCESS_LOCAL_TYPE& type) {
  const sim::ProcessLocalType t{type.slot, type.program, type.make, type.destroy};
  return sim::ProcessLocalOfCaller(t);
}

int AfxNewProcessLocalSlot() { return sim::NewProcessLocalSlot(); }
