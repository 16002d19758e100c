// Build settings of the game as a product.
#pragma once

#include <string>

#ifndef LONGSHOT_COMPANY_NAME
#define LONGSHOT_COMPANY_NAME "Longshot Games"
#endif
#ifndef LONGSHOT_PRODUCT_NAME
#define LONGSHOT_PRODUCT_NAME "Longshot"
#endif

namespace eng {

struct AppInfo {
  // Some stored keys are prefixed with these, so changing them in a release
  // orphans those settings.
  std::string company_name = LONGSHOT_COMPANY_NAME;
  std::string product_name = LONGSHOT_PRODUCT_NAME;
#ifdef NDEBUG
  bool debug_build = false;
#else
  bool debug_build = true;
#endif
};

}  // namespace eng
