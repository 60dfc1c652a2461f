#include "softap/AboutPage.h"

#include "softap/resources/BelvaneResources.h"

namespace belvane {

CAboutPage::CAboutPage() : CPropertyPage(IDD_PAGE_ABOUT) {}

}  // namespace belvane
