// The soak: the scripted player plays a range of levels back to back in one
// process. After each level it prints the resident memory and the frame
// times of that level; a level that leaves the memory above the bound fails
// the soak (a leak or a cache that grows without end shows as a climb from
// level to level long before the kernel steps in).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace app {

// Resident memory of this process, in MiB (0 where /proc is missing).
double resident_mib();

class Soak {
 public:
  Soak(int first, int last, double bound_mib) : first_(first), last_(last), bound_mib_(bound_mib) {}

  int first() const { return first_; }
  int last() const { return last_; }
  void frame(std::chrono::steady_clock::duration took) { frames_.push_back(took); }
  // Prints the level's line; false when its memory is over the bound.
  bool level_done(int level, const std::string& ending);
  // Prints the summary; false when any level failed.
  bool finish() const;

 private:
  int first_, last_;
  double bound_mib_;
  std::vector<std::chrono::steady_clock::duration> frames_;  // of the level being played
  std::vector<double> all_ms_;
  double first_mib_ = 0.0, peak_mib_ = 0.0;
  int levels_ = 0, over_ = 0, won_ = 0;
};

}  // namespace app
