#include <gtest/gtest.h>

#include <cmath>

#include "host/io/JsonWriter.h"

using Host::JsonWriter;

TEST(JsonWriter, EscapesQuotesControlAndNonAsciiBytes) {
    EXPECT_EQ(JsonWriter::escape("a\"b\\c\n\t"), "\"a\\\"b\\\\c\\n\\t\"");
    EXPECT_EQ(JsonWriter::escape(std::string("\x01\xE9", 2)), "\"\\u0001\\u00e9\"");
}

TEST(JsonWriter, SeparatesMembersAndNestsContainers) {
    JsonWriter json;
    json.beginObject();
    json.key("name");
    json.value("probe");
    json.key("list");
    json.beginArray();
    json.value(1);
    json.value(2.5);
    // JSON has no notation for NaN, so null is expected.
    json.value(std::nan(""));
    json.endArray();
    json.key("empty");
    json.beginObject();
    json.endObject();
    json.key("ok");
    json.value(true);
    json.endObject();
    EXPECT_EQ(json.str(), "{\n  \"name\": \"probe\",\n  \"list\": [\n    1,\n    2.5,\n    null\n"
                          "  ],\n  \"empty\": {},\n  \"ok\": true\n}");
}
