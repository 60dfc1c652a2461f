#include "platform/sim/Process.h"

namespace sim {

namespace {
thread_local Process* t_current = nullptr;
}

Process* CurrentProcess() { return t_current; }
void SetCurrentProcess(Process* p) { t_current = p; }

}  // namespace sim
