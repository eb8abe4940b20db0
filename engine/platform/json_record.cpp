/*
 * Parses the text once, then copies values out by field name, so a bad document is rejected before
 * a field changes.
 */
#include "engine/platform/json_record.h"

#include <nlohmann/json.hpp>

namespace engine {

bool fill_from_json(std::string_view json, const JsonFields& fields, std::string* error) {
  // The false turns parse exceptions off: bad text yields a discarded value instead.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = doc.is_discarded() ? "the answer is not JSON" : "the answer is not a JSON object";
    return false;
  }
  for (const auto& [name, out] : fields) {
    auto it = doc.find(name);
    if (it == doc.end()) continue;
    // dump() would keep the quotes around a string, so text takes its own branch.
    if (it->is_string())
      *out = it->get<std::string>();
    else if (it->is_null())
      out->clear();
    else
      *out = it->dump();
  }
  return true;
}

}  // namespace engine
