#include "softap/BlockAck.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CBlockAck::CBlockAck() : CPropertyPage(IDD_PAGE_BLOCK_ACK) {}

}  // namespace belvane
