// The host's JSON reports: documents built with nlohmann::json, members in the order written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Host {

// Parameter values are the plug-in's floats, written with the digits a float needs.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

// Plug-in texts come in unknown encodings: each byte is taken as one character, so that bytes
// outside ASCII come out as \u00XX and no text is refused.
Json jsonText(std::string_view bytes);

// The document indented by two spaces, in ASCII, with a closing line break.
std::string jsonDocument(const Json& document);

}  // namespace Host
