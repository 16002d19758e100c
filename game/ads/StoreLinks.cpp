/*
 * Turns a link kind into its configured address or its name for the log, and hands the address to
 * the engine's URL opener.
 */
#include "game/ads/StoreLinks.h"

#include "engine/core/log.h"
#include "engine/platform/open_url.h"

const std::string& StoreAddresses::of(StoreLink link) const {
  switch (link) {
    case StoreLink::AppPage:
      return appPage;
    case StoreLink::MakerPage:
      return makerPage;
    // Leaves the switch for the return below it, which also answers for a value outside the enum.
    case StoreLink::PrivacyPolicy:
      break;
  }
  return privacyPolicy;
}

const char* to_string(StoreLink link) {
  switch (link) {
    case StoreLink::AppPage:
      return "store page";
    case StoreLink::MakerPage:
      return "maker's page";
    case StoreLink::PrivacyPolicy:
      break;
  }
  return "privacy policy";
}

bool OpenStoreLink(eng::Engine& engine, StoreLink link) {
  auto* links = engine.find_service<StoreLinks>();
  // A missing service and an empty address end alike, in a warning and false.
  const std::string* url = links ? &links->addresses.of(link) : nullptr;
  if (!url || url->empty()) {
    eng::log::warn("links: this build has no address for the {}", to_string(link));
    return false;
  }
  return eng::url_opener(engine).open(*url);
}
