#pragma once
// Fills a record's text fields from the keys of the same names in a JSON object.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Field name and where its text goes.
using JsonFields = std::vector<std::pair<std::string_view, std::string*>>;

// False, with the reason in `error`, when the text is not a JSON object; the fields are then
// left as they were. Keys the record lacks are ignored; fields whose key is absent stay as they
// are; a number or other non-text value is kept as its JSON text.
bool fill_from_json(std::string_view json, const JsonFields& fields, std::string* error = nullptr);

}  // namespace engine
