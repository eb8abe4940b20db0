/*
 * Maps names to templates in one registry shared by the whole process.
 */
#include "engine/platform/ui_templates.h"

#include <map>

namespace engine::ui_templates {

namespace {
std::map<std::string, Template, std::less<>>& registry() {
  // Built on first use, so add() also works during static initialization; std::less<> lets find()
  // search by string_view without a copy.
  static std::map<std::string, Template, std::less<>> r;
  return r;
}
}  // namespace

void add(std::string name, Template make) { registry()[std::move(name)] = std::move(make); }

const Template* find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : &it->second;
}

}  // namespace engine::ui_templates
