#pragma once
// ALSA writes its own complaints (no card, unknown device) straight to stderr: eight lines
// before the game's one "no sound". These catch them for the game's log instead.
#include <string>

namespace engine::alsa_messages {

// Takes ALSA's messages over where the library is present; elsewhere does nothing.
void capture();
// The messages caught since the last call, as one line (the last and how many came before);
// empty when there were none.
std::string take();

}  // namespace engine::alsa_messages
