/*
 * Tests roundHalfEven and strToInt: which halves go where, and which integer texts are accepted or
 * refused with the conversion message.
 */
#include "common/Numbers.h"
#include "common/Errors.h"
#include "tests/support/Expect.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double in;
        int64_t out;
    } cases[] = {
        {0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},           {-0.5, 0},          {-1.5, -2},
        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7200.0 / 60, 120}, {7200.0 / 64, 112}, {7200.0 / 48, 150},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(StrToInt, AcceptsWhatThePlatformAccepted)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0", 0},     {"16", 16},  {"-2000", -2000},           {"+5", 5},
        {"  42", 42}, {"$1F", 31}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesOtherTextsWithTheConversionMessage)
{
    // Trailing spaces, decimals and values past INT32_MAX, such as "2147483648", are refused even
    // though leading spaces are not.
    for (const char* text : {"", " ", "12a", "1.5", "abc", "42 ", "2147483648", "-", "--1"}) {
        SCOPED_TRACE(text);
        test::expectError<EConvertError>([&] { strToInt(text); },
                                         "'" + std::string(text) + "' is not a valid integer value");
    }
}

} // namespace
} // namespace dt
