/*
 * Appends JSON to one string as the calls arrive. A stack with one flag per open container decides
 * commas, line breaks and indentation, and keys, values and opening brackets all pass through
 * beforeValue() first. Nothing checks the order of calls: the caller must name each object member
 * with key() and match each begin with its end.
 */
#include "host/io/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace Host {

namespace {
constexpr int kIndent = 2;
}

std::string JsonWriter::escape(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20 || byte >= 0x7F) {
                // Plug-in strings come in unknown encodings: bytes outside ASCII as \u00XX.
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", byte);
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void JsonWriter::newline() {
    out_ += '\n';
    out_.append(first_.size() * kIndent, ' ');
}

void JsonWriter::beforeValue() {
    // key() has already placed the comma and the line break, so its value follows on the same
    // line.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back())
            out_ += ',';
        first_.back() = false;
        newline();
    }
}

void JsonWriter::beginObject() {
    beforeValue();
    out_ += '{';
    first_.push_back(true);
}

void JsonWriter::endContainer(char close) {
    // The flag is popped before the line break so that the bracket aligns with the line that
    // opened the container. An empty container stays on one line, as {} or [].
    const bool empty = first_.back();
    first_.pop_back();
    if (!empty)
        newline();
    out_ += close;
}

void JsonWriter::endObject() { endContainer('}'); }

void JsonWriter::beginArray() {
    beforeValue();
    out_ += '[';
    first_.push_back(true);
}

void JsonWriter::endArray() { endContainer(']'); }

void JsonWriter::key(std::string_view name) {
    beforeValue();
    out_ += escape(name);
    out_ += ": ";
    // Must come after beforeValue(), which would take the flag for its own and clear it.
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text) {
    beforeValue();
    out_ += escape(text);
}

void JsonWriter::value(std::int64_t number) {
    beforeValue();
    out_ += std::to_string(number);
}

void JsonWriter::value(double number) {
    beforeValue();
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    char text[32];
    // Nine significant digits restore any float exactly, though not every double.
    std::snprintf(text, sizeof text, "%.9g", number);
    out_ += text;
}

void JsonWriter::value(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
}

} // namespace Host
