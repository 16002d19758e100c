/*
 * Gathers frame times while a level runs, then boils them down to one printed line when the level
 * ends. Each level's times also join a list for the whole run, from which finish() takes its p99.
 * Memory is sampled only at level ends, so the peak is the highest of those samples.
 */
#include "app/soak.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace app {

namespace {

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Nearest rank: for 100 values and p 0.99, 0.99 * 99 + 0.5 = 98.51, so index 98.
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  // Both fields count pages: 2560 pages of 4096 bytes make 10 MiB.
  if (!(statm >> size >> resident)) return 0.0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

bool Soak::level_done(int level, const std::string& ending) {
  std::vector<double> ms;
  ms.reserve(frames_.size());
  for (auto d : frames_) ms.push_back(std::chrono::duration<double, std::milli>(d).count());
  frames_.clear();
  all_ms_.insert(all_ms_.end(), ms.begin(), ms.end());
  const double rss = resident_mib();
  if (levels_++ == 0) first_mib_ = rss;
  peak_mib_ = std::max(peak_mib_, rss);
  won_ += ending == "complete";
  const bool over = rss > bound_mib_;
  over_ += over;
  fmt::print(
      "soak: level {:2} {:9} {:6} frames  rss {:7.1f} MiB  frame p50 {:6.2f} ms  p99 {:6.2f} "
      "ms{}\n",
      level, ending.empty() ? "(none)" : ending, ms.size(), rss, percentile(ms, 0.5),
      percentile(ms, 0.99), over ? fmt::format("  OVER the bound of {:.0f} MiB", bound_mib_) : "");
  std::fflush(stdout);
  return !over;
}

bool Soak::finish() const {
  fmt::print(
      "soak: {} levels ({} won), rss after the first {:.1f} MiB, peak {:.1f} MiB (bound {:.0f}), "
      "frame p99 over all {:.2f} ms: {}\n",
      levels_, won_, first_mib_, peak_mib_, bound_mib_, percentile(all_ms_, 0.99),
      over_ == 0 && levels_ == last_ - first_ + 1 ? "passed" : "FAILED");
  std::fflush(stdout);
  // A run cut short fails too: 1-20 needs 20 finished levels.
  return over_ == 0 && levels_ == last_ - first_ + 1;
}

}  // namespace app
