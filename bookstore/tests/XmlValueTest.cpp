// The text of a number attribute as the node lists have always held it: a whole number without a
// fraction, any other number with seventeen significant digits.

#include "bookstore/XmlValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Holds the expected text. A whole value under 1e18 prints at most 19 digits and a sign with %.0f,
// and %.17g prints at most 24 characters, so 64 bytes always suffice.
std::string Printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(XmlValue, NumbersReadAsPrintfWritesThem)
{
    const double values[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.5,
        0.1,
        2.5,
        123456789.125,
        1e17,
        999999999999999872.0,
        1e18,
        -1e18,
        1e19,
        1e300,
        5e-324,
        1.0 / 3.0,
        -2.0 / 3.0,
        4096.0,
        1048576.75,
        3.0e-5,
        123456.789e3,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(),
    };
    for (const double value : values) {
        // 1e18 is whole but not below the bound, so it takes %.17g and prints 1e+18.
        // 999999999999999872.0 stays under the bound and prints all eighteen digits.
        const bool whole = value == std::trunc(value) && std::fabs(value) < 1e18;
        EXPECT_EQ(CXmlValue::Double(value).ToText(), Printed(whole ? "%.0f" : "%.17g", value)) << value;
    }
    // Literal texts pin the format itself, apart from the snprintf helper. -0.0 compares equal to
    // its truncation, so it is treated as whole and keeps its sign.
    EXPECT_EQ(CXmlValue::Double(-0.0).ToText(), "-0");
    EXPECT_EQ(CXmlValue::Double(0.1).ToText(), "0.10000000000000001");
    EXPECT_EQ(CXmlValue::Double(1e18).ToText(), "1e+18");
    EXPECT_EQ(CXmlValue::Double(std::numeric_limits<double>::infinity()).ToText(), "inf");
    EXPECT_EQ(CXmlValue::Double(-std::numeric_limits<double>::infinity()).ToText(), "-inf");
    EXPECT_EQ(CXmlValue::Double(std::numeric_limits<double>::quiet_NaN()).ToText(), "nan");
}

}  // namespace
