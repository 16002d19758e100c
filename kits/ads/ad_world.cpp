#include "kits/ads/ad_world.h"

#include <algorithm>

namespace kit::ads {

AdWorld::AdWorld(eng::Engine& engine) : engine_(engine), random_(0xad5, 0x6164776f726c64ull) {
  // The hook outlives the world only in an engine that is being torn down,
  // where no frame runs any more.
  engine.add_frame_hook([this] { pump(); });
}

AdWorld::~AdWorld() = default;

void AdWorld::later(double seconds, std::weak_ptr<void> alive, std::function<void()> fn) {
  pending_.push_back({engine_.time().unscaled_time() + std::max(0.0, seconds), order_++,
                      std::move(alive), std::move(fn)});
}

void AdWorld::request(std::weak_ptr<void> alive, std::function<void(bool filled)> answer) {
  // Drawn when asked, so the answers do not depend on when frames fall.
  const double fill = std::clamp(conditions.fill_rate, 0.0, 1.0);
  const bool filled = conditions.online && fill > 0.0 && random_.value() <= fill;
  later(conditions.latency, std::move(alive),
        [answer = std::move(answer), filled] { answer(filled); });
}

void AdWorld::reach(std::weak_ptr<void> alive, std::function<void(bool online)> answer) {
  const bool online = conditions.online;
  later(conditions.latency, std::move(alive),
        [answer = std::move(answer), online] { answer(online); });
}

void AdWorld::pump() {
  const double now = engine_.time().unscaled_time();
  // An answer may ask again: what it asks for waits for a later pump.
  std::vector<Pending> due;
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [now](const Pending& p) { return p.due > now; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Pending& p : due)
    if (!p.alive.expired()) p.fn();
}

}  // namespace kit::ads
