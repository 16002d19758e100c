/*
 * Joins three parts with dots, unescaped: "a", "b" and "c" give "a.b.c".
 */
#include "game/flow/PrefsKeys.h"

#include <fmt/format.h>

namespace PrefsKeys {

std::string KitToggle(std::string_view companyName, std::string_view productName,
                      std::string_view toggleKey) {
  return fmt::format("{0}.{1}.{2}", companyName, productName, toggleKey);
}

}  // namespace PrefsKeys
