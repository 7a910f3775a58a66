#pragma once
// The simulator's notes in the user's language.
#include <string>

#include "app/texts/i18n.h"
#include "tools/sim/controller.h"

namespace tirn::sim {

// What a Note of the controller says, as one line.
std::string noteText(const i18n::Catalogue& catalogue, const Note& note);

}  // namespace tirn::sim
