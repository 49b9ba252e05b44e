// A small streaming JSON writer: objects, arrays, strings with escapes, numbers; indented output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Names the next value inside an object.
    void key(std::string_view name);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(std::int64_t number);
    void value(int number) { value(static_cast<std::int64_t>(number)); }
    void value(double number); // non-finite numbers are written as null
    void value(bool flag);

    const std::string& str() const { return out_; }

    static std::string escape(std::string_view text);

private:
    void beforeValue();
    void endContainer(char close);
    void newline();

    std::string out_;
    std::vector<bool> first_; // per open container: nothing written in it yet
    bool afterKey_ = false;
};

} // namespace Host
