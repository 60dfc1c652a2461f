#include "softap/EventLogPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CEventLogPage::CEventLogPage() : CPropertyPage(IDD_PAGE_EVENT_LOG) {}

}  // namespace belvane
