// The look every screen shares: rounded panels, colours and sizes, in canvas
// units (reference pixels). Sizes are picked so controls stay at least a
// fingertip wide on a phone laid out at 1280x720.
#pragma once

#include "engine/ui/color.h"

namespace eng::ui::style {

inline constexpr float kCornerRadius = 14.0f;
inline constexpr int kCornerSegments = 6;  // triangles per rounded corner
inline constexpr float kMinTouchSize = 48.0f;
// A press inside a scroll view that moves this far scrolls instead of
// pressing what it started on.
inline constexpr float kDragThreshold = 12.0f;

inline constexpr Color kPanel = Color::from_rgba8(24, 28, 24, 200);
inline constexpr Color kButton = Color::from_rgba8(58, 84, 52, 235);
inline constexpr Color kButtonText = Color::white;
inline constexpr float kPressedShade = 0.72f;   // rgb times this while held
inline constexpr float kDisabledAlpha = 0.45f;  // alpha times this when not interactable

inline constexpr float kToggleBox = 44.0f;
inline constexpr float kToggleCheckInset = 9.0f;
inline constexpr Color kToggleBoxColor = Color::from_rgba8(236, 232, 220, 255);
inline constexpr Color kToggleCheckColor = Color::from_rgba8(214, 126, 36, 255);

inline constexpr float kSliderTrackHeight = 14.0f;
inline constexpr float kSliderHandleRadius = 22.0f;
inline constexpr int kSliderHandleSegments = 20;
inline constexpr Color kSliderTrackColor = Color::from_rgba8(20, 20, 20, 170);
inline constexpr Color kSliderFillColor = Color::from_rgba8(214, 126, 36, 255);
inline constexpr Color kSliderHandleColor = Color::from_rgba8(245, 242, 235, 255);

inline constexpr int kBodyTextSize = 28;
inline constexpr int kTitleTextSize = 44;
inline constexpr int kRadialFillSegments = 48;  // for a full turn

}  // namespace eng::ui::style
