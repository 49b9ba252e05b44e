// Texts of unknown encoding from plug-ins and files.
#pragma once

#include <string>
#include <string_view>

namespace Host {

// Each byte taken as one character (ISO 8859-1) and written as UTF-8, so that no text is refused
// and every byte comes out as something readable.
std::string latin1ToUtf8(std::string_view bytes);

}  // namespace Host
