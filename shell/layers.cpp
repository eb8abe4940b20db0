/*
 * Turns layer names into numbers and writes them to the mesh or text once, at start; later changes
 * to the fields are not picked up here.
 */
#include "shell/layers.h"

#include <stdexcept>
#include <utility>

using namespace engine;

int sorting_layer_id(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kLayers[] = {
      {"Background", -100}, {"Default", 0}, {"Menu", 10}, {"Foreground", 50}, {"Text", 100}};
  // "Menu" gives 10, between "Default" at 0 and "Foreground" at 50. Names must match exactly, case
  // included.
  for (auto& [n, id] : kLayers)
    if (n == name) return id;
  log::warning("no sorting layer named \"" + std::string(name) + "\"; using Default");
  return 0;
}

void C_Layers::start() {
  auto* mesh = object().get<QuadRenderer>();
  if (!mesh) throw std::logic_error("C_Layers on " + object().name + " without a mesh");
  mesh->order_in_layer = order;
  mesh->sorting_layer = sorting_layer_id(layer);
  // Replaces any colour set before start.
  mesh->material_color = {1, 1, 1, 0};
}

void C_TExtLayers::start() {
  auto* text = object().get<TextLabel>();
  if (!text) throw std::logic_error("C_TExtLayers on " + object().name + " without a text");
  text->order_in_layer = order;
  text->sorting_layer = sorting_layer_id(layer);
}
