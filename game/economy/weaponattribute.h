// What the weapon selection shows of one weapon: its name, its price and
// three bars on a 0 to 100 scale. The screen's scene fills these from the
// weapon's own tuning, so a weapon retuned in its file shows its new
// strengths without anyone typing them a second time.
#pragma once

#include <string>

struct weaponattribute {
  std::string Name;     // the language file key of the weapon's name
  float range = 0.0f;   // 0..100
  float power = 0.0f;   // 0..100
  float damage = 0.0f;  // 0..100
  float price = 0.0f;   // coins; shown as text
};
