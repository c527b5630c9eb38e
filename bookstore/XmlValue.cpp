#include "bookstore/XmlValue.h"

#include "foundation/StringUtil.h"

#include <cmath>

using namespace Tamrovel;

std::string CXmlValue::ToText() const
{
    struct Visitor {
        std::string operator()(const std::string& text) const { return text; }
        std::string operator()(int32_t value) const { return std::to_string(value); }
        std::string operator()(double value) const
        {
            if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18)
                return FormatText("%.0f", value);
            return FormatText("%.17g", value);
        }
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
    return value == "-1" || value == "1" || EqualsNoCase(value, "true");
}
