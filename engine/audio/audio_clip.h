#pragma once
// A sound clip and its length; a clip that failed to load is silent with length 0.
#include <memory>
#include <string>

namespace engine {

struct AudioClip {
  std::string name;
  float length = 0;  // seconds
  std::shared_ptr<void> native;
  // Where the game keeps it, e.g. "effects 3"; shown in traces.
  std::string label;
};
using ClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
