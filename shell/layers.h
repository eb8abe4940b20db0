#pragma once
// C_Layers and C_TExtLayers: put a flat mesh or a world text into a named sorting layer.
#include <string>
#include <string_view>

#include "engine/engine.h"

// The sorting layers by name, back to front; an unknown name logs a warning and gives "Default".
int sorting_layer_id(std::string_view name);

class C_Layers : public engine::Component {
 public:
  int order = 0;
  std::string layer = "Default";
  // The mesh starts invisible: another component raises its alpha to show it.
  void start() override;
};

class C_TExtLayers : public engine::Component {
 public:
  int order = 0;
  std::string layer = "Default";
  void start() override;
};
