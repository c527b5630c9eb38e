#pragma once
// A typed attribute value of the element cache: the text read from a document, or a number, a
// floating-point number or a boolean set by a caller. The document receives its text form.

#include <cstdint>
#include <string>
#include <variant>

class CXmlValue {
public:
    CXmlValue() = default;
    static CXmlValue Text(std::string text) { return CXmlValue(Value(std::move(text))); }
    static CXmlValue Int(int32_t value) { return CXmlValue(Value(value)); }
    static CXmlValue Double(double value) { return CXmlValue(Value(value)); }
    static CXmlValue Bool(bool value) { return CXmlValue(Value(value)); }

    bool IsText() const { return std::holds_alternative<std::string>(m_value); }
    // The text the document stores: integers in decimal, a whole floating-point number in plain
    // decimal digits (others with up to 17 significant digits), booleans as "-1" and "0".
    std::string ToText() const;
    // The leading decimal number of the text form (atol), 0 when there is none.
    long ToLong() const;
    bool operator==(const CXmlValue& other) const { return ToText() == other.ToText(); }

private:
    using Value = std::variant<std::string, int32_t, double, bool>;
    explicit CXmlValue(Value value) : m_value(std::move(value)) {}
    Value m_value;
};

// A stored boolean as any writer spelled it: "-1", "1" or "true" (any case) are true.
bool ParseXmlBool(const std::string& text);
