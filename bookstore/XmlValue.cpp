/*
 * Turns a cached attribute value into the text a document stores, and reads stored booleans back.
 * ToText dispatches on the held type; ToLong and ParseXmlBool parse texts.
 */
#include "bookstore/XmlValue.h"

#include "foundation/StringUtil.h"

#include <charconv>
#include <cmath>

using namespace Tamrovel;

std::string CXmlValue::ToText() const
{
    struct Visitor {
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(int32_t value) const { return std::to_string(value); }
        std::string operator()(double value) const
        {
            // NaN and infinities take the printf path, so the to_chars paths below only see finite
            // values.
            if (!std::isfinite(value))
                return FormatText("%.17g", value);
            // to_chars with a precision writes what printf writes, without printf's parsing of
            // the format, which showed in writing each node's sizes.
            char text[64];
            // A whole value below 1e18 prints with no point or exponent: 3.0 gives "3", while 2.5
            // gives "2.5" through the 17-digit general form.
            const bool whole = value == std::trunc(value) && std::fabs(value) < 1e18;
            const auto result = whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 0)
                                      : std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
            return std::string(text, result.ptr);
        }
        // True is written as -1, which ParseXmlBool reads back as true.
        std::string operator()(bool value) const { return value ? "-1" : "0"; }
    };
    return std::visit(Visitor{}, m_value);
}

long CXmlValue::ToLong() const
{
    return LeadingLong(ToText());
}

bool ParseXmlBool(const std::string& text)
{
    const std::string value = Trim(text);
    // Any other text, such as "0", "yes" or an empty one, reads as false.
    return value == "-1" || value == "1" || EqualsNoCase(value, "true");
}
