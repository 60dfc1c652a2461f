#include "softap/LinkStatusPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CLinkStatusPage::CLinkStatusPage() : CPropertyPage(IDD_PAGE_LINK_STATUS) {}

}  // namespace belvane
