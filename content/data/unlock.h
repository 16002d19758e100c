// How a player comes to own a thing of the store (a weapon, a vehicle).
#pragma once

namespace content {

enum class Unlock { Free, Coins, Video };

}  // namespace content
