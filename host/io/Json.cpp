/*
 * Text is converted before it enters a document because dump() throws on invalid UTF-8.
 */
#include "host/io/Json.h"

#include "host/io/Text.h"

namespace Host {

Json jsonText(std::string_view bytes) { return latin1ToUtf8(bytes); }

std::string jsonDocument(const Json& document) { return document.dump(2, ' ', true) + "\n"; }

}  // namespace Host
