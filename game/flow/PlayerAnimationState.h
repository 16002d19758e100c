// What a figure of the opening sequence does once its shot begins. The
// numbers are the "ActionIndex" its animation controller switches on.
#pragma once

enum class PlayerAnimationState { NoAnimation = 0, Walk = 1, MoveBack = 2, Attack = 3, Idle = 4 };
