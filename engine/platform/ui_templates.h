#pragma once
// UI templates looked up by name, as a resource folder would hold them.
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"

namespace engine::ui_templates {

// A later template of the same name replaces the earlier one.
void add(std::string name, Template make);
// None when no template has that name.
const Template* find(std::string_view name);

}  // namespace engine::ui_templates
