// The store and privacy pages the menus link to. Their addresses are
// settings of the build (content/settings/store.json), put on the engine
// at start-up; an address left empty makes its button say so in the log.
#pragma once

#include <string>

#include "engine/core/engine.h"

enum class StoreLink {
  AppPage,        // the game's own page: rate buttons
  MakerPage,      // the maker's page of apps: "more games"
  PrivacyPolicy,  // the privacy policy
};

struct StoreAddresses {
  std::string appPage;
  std::string makerPage;
  std::string privacyPolicy;

  const std::string& of(StoreLink link) const;
};

class StoreLinks : public eng::Service {
 public:
  StoreAddresses addresses;
};

// Opens one of the pages through the engine's URL opener. False (logged)
// when no address is set or the opener refuses it; the game goes on.
bool OpenStoreLink(eng::Engine& engine, StoreLink link);

const char* to_string(StoreLink link);
