#include "softap/StatisticPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CStatisticPage::CStatisticPage() : CPropertyPage(IDD_PAGE_STATISTICS) {}

}  // namespace belvane
