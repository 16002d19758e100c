/*
 * Lists the folders that may hold a kind of data and returns the first regular file of the given
 * name among them.
 */
#include "engine/core/data_files.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

std::vector<fs::path> data_folders(std::string_view folder, const fs::path& source_folder) {
  std::vector<fs::path> folders;
  // An empty variable counts as unset; joined, it would give a path relative to the working
  // directory.
  if (const char* dir = std::getenv("LONGSHOT_DATA_DIR"); dir && *dir)
    folders.push_back(fs::path(dir) / folder);
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty())
    folders.push_back(exe.parent_path() / ".." / "share" / "longshot" / folder);
  folders.push_back(source_folder);
  return folders;
}

fs::path find_data_file(std::string_view folder, std::string_view name,
                        const fs::path& source_folder) {
  std::error_code ec;
  for (const fs::path& dir : data_folders(folder, source_folder)) {
    fs::path file = dir / name;
    // With ec passed, a candidate that cannot be examined counts as absent.
    if (fs::is_regular_file(file, ec)) return file.lexically_normal();
  }
  return (source_folder / name).lexically_normal();
}

}  // namespace eng
