// The build's store and privacy addresses, read from settings/store.json:
//
//   {"app_page": "https://...", "maker_page": "https://...",
//    "privacy_policy": "https://..."}
#pragma once

#include <filesystem>

#include "game/ads/StoreLinks.h"

namespace content::settings {

// $LONGSHOT_DATA_DIR/settings/store.json, then
// <executable dir>/../share/longshot/settings/store.json, then the source
// tree; the source tree's path when none exists.
std::filesystem::path store_settings_file();

// The addresses in `file`. A missing or unreadable file, or an entry that
// is not an https:// address, is logged and leaves that address empty.
StoreAddresses read_store_settings(const std::filesystem::path& file);

}  // namespace content::settings
