// Where the game's data files (levels, weapons, language files, settings)
// are found. A folder is looked for, in this order, under
//   $LONGSHOT_DATA_DIR/<folder>                (a test's or a modder's copy)
//   <executable>/../share/longshot/<folder>    (an installed game)
//   the source tree's copy                     (a build run in place)
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace eng {

// The candidate folders for `folder`, in the order above; `source_folder`
// is the source tree's copy, always last.
std::vector<std::filesystem::path> data_folders(std::string_view folder,
                                                const std::filesystem::path& source_folder);

// The first existing <candidate>/<name>; the source tree's path when there
// is none (so the caller's "cannot be read" names the file it expected).
std::filesystem::path find_data_file(std::string_view folder, std::string_view name,
                                     const std::filesystem::path& source_folder);

}  // namespace eng
