#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/io/Json.h"

using Host::Json;
using Host::jsonDocument;
using Host::jsonText;

TEST(Json, EscapesQuotesControlAndNonAsciiBytes) {
    EXPECT_EQ(jsonText("a\"b\\c\n\t").dump(), "\"a\\\"b\\\\c\\n\\t\"");
    // Bytes of no known encoding, including ones that are not UTF-8, are written one by one.
    EXPECT_EQ(jsonDocument(jsonText(std::string("\x01\xE9\xFF", 3))),
              "\"\\u0001\\u00e9\\u00ff\"\n");
}

TEST(Json, KeepsMemberOrderAndIndentsNestedContainers) {
    const Json document = {{"name", "probe"},
                           {"list", {1, 2.5f, std::numeric_limits<float>::quiet_NaN()}},
                           {"empty", Json::object()},
                           {"ok", true}};
    EXPECT_EQ(jsonDocument(document),
              "{\n  \"name\": \"probe\",\n  \"list\": [\n    1,\n    2.5,\n    null\n"
              "  ],\n  \"empty\": {},\n  \"ok\": true\n}\n");
}

TEST(Json, WritesFloatsWithTheDigitsAFloatNeeds) {
    EXPECT_EQ(Json(0.1f).dump(), "0.1");
    EXPECT_EQ(Json(1.0f / 3.0f).dump(), "0.33333334");
    EXPECT_EQ(Json(std::numeric_limits<float>::infinity()).dump(), "null");
}
