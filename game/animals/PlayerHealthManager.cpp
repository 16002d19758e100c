#include "game/animals/PlayerHealthManager.h"

PlayerHealthManager* PlayerHealthManager::Instance = nullptr;
