// The checked reader of outside JSON at the edges that break arithmetic: numbers at and past
// the ends of int64 and of a field's range, fractions, numbers as text, and each wrong kind,
// every refusal one line naming the field and never its value.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "platform/json/JsonFields.h"

namespace zv {
namespace {

TEST(JsonFields, WholeNumbersAreReadOnlyWhenTheyFitTheirRange) {
    struct Case {
        const char* json;  // the value of "n"
        int64_t min, max;
        std::optional<int64_t> read;
        const char* line;  // what the line says after the field's name; "" for none
    };
    const Case cases[] = {
        {"5", 1, 600, 5, ""},
        {"\"42\"", 0, 100, 42, ""},
        {"5.0", 1, 600, 5, ""},
        {"1e30", 1, 600, std::nullopt, "is out of range (1 to 600)"},
        {"-1e300", 0, INT64_MAX, std::nullopt, "is out of range (0 to 9223372036854775807)"},
        {"9223372036854775808.0", 0, INT64_MAX, std::nullopt, "is out of range"},
        {"9223372036854775807", 0, INT64_MAX, INT64_MAX, ""},
        {"18446744073709551615", 0, INT64_MAX, std::nullopt, "is out of range"},
        {"-9223372036854775808", INT64_MIN, 0, INT64_MIN, ""},
        {"\"99999999999999999999\"", 0, INT64_MAX, std::nullopt, "is out of range"},
        {"2.5", 0, 10, std::nullopt, "is not a whole number"},
        {"\"12x\"", 0, 100, std::nullopt, "is text that is not a whole number"},
        {"\"\"", 0, 100, std::nullopt, "is text that is not a whole number"},
        {"true", 0, 1, std::nullopt, "is a boolean, not a number"},
        {"[7]", 0, 10, std::nullopt, "is an array, not a number"},
        {"{}", 0, 10, std::nullopt, "is an object, not a number"},
        {"null", 0, 10, std::nullopt, ""},
    };
    Log::SetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Log::Capture log;
        nlohmann::json doc = JsonFields::Parse(std::string("{\"n\":") + c.json + "}");
        ASSERT_TRUE(doc.is_object());
        EXPECT_EQ(JsonFields(doc, "test answer").Integer("n", c.min, c.max), c.read);
        if (*c.line) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].rfind(std::string("test answer: \"n\" ") + c.line, 0), 0u)
                << log.Lines()[0];
        } else {
            EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
        }
    }
    Log::SetQuiet(false);
}

TEST(JsonFields, NestedReadsNameTheirPathAndRequiredFieldsTheirAbsence) {
    Log::SetQuiet(true);
    Log::Capture log;
    nlohmann::json doc =
        JsonFields::Parse(R"({"Credentials":{"AccessKeyId":"AKIDSECRET","Expiration":"soon"},)"
                          R"("Items":[{"Time":{"N":"7"}},3,"x",{"Time":5}],"data":["a",1]})");
    JsonFields answer(doc, "test answer");
    JsonFields c = answer.Object("Credentials", JsonFields::Required);
    EXPECT_EQ(c.String("AccessKeyId"), "AKIDSECRET");
    EXPECT_FALSE(c.Number("Expiration", 0, 1e10));
    EXPECT_FALSE(c.String("SecretKey", JsonFields::Required));
    EXPECT_FALSE(c.String("SessionToken"));  // optional and missing: no line
    std::vector<JsonFields> items = answer.Objects("Items");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Object("Time").Integer("N", 0, 100), 7);
    EXPECT_FALSE(items[1].Object("Time").Integer("N", 0, 100));
    EXPECT_EQ(answer.Strings("data"), std::vector<std::string>{"a"});
    EXPECT_FALSE(answer.Object("missing", JsonFields::Required).Has("x"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "test answer: \"Credentials.Expiration\" is a string, not a number",
                               "test answer: \"Credentials.SecretKey\" is missing",
                               "test answer: \"Items\" has 2 entries that are not objects, skipped",
                               "test answer: \"Items[3].Time\" is a number, not an object",
                               "test answer: \"data\" has 1 entry that is not a string, skipped",
                               "test answer: \"missing\" is missing",
                           }));
    // No line carries a value of the answer.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("AKIDSECRET"), std::string::npos);
    // Not JSON at all, or not an object: nothing is there, and nothing throws.
    for (const char* text : {"", "{", "[1,2]", "\xff\xfe", "nul"}) {
        nlohmann::json bad = JsonFields::Parse(text);
        JsonFields f(bad, "test answer");
        EXPECT_FALSE(f.IsObject());
        EXPECT_FALSE(f.String("x"));
        EXPECT_TRUE(f.Objects("x").empty());
    }
    Log::SetQuiet(false);
}

}  // namespace
}  // namespace zv
