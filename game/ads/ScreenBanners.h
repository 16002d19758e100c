// The banners a screen shows, up while the screen lives: requested from the
// ad manager when the screen starts, hidden when it goes. Banners belong to
// menu screens only (never to a hunt), at places the screen leaves free of
// controls; a screen without this component shows none.
#pragma once

#include <vector>

#include "engine/core/component.h"

class ScreenBanners : public eng::Component {
 public:
  enum class Banner { BottomLeft, BottomRight, BottomCentre, TopCentre, TopLeft, TopRight, Box };

  std::vector<Banner> banners;
  // The box banner's place, as ShowBoxBanner takes it (0 to 7).
  int boxIndex = 4;

 protected:
  void start() override;
  void on_destroy() override;

 private:
  bool requested_ = false;
};
