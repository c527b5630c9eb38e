/*
 * Implements CBigInt's conversions and arithmetic by calling GMP's mpz functions on the held
 * value. Each operator except += and -= builds a new result and leaves its operands as they were.
 * Division, remainder, modular inverse and modular power check for a zero or negative argument
 * first, and throw CRunException instead of handing it to GMP.
 */
#include "foundation/BigInt.h"

#include "foundation/Exception.h"

#include <cstring>

namespace Tamrovel {

CBigInt CBigInt::FromUnsigned(unsigned long value)
{
    CBigInt result;
    mpz_set_ui(result.m_value, value);
    return result;
}

CBigInt CBigInt::FromUnits(const std::vector<std::uint32_t>& units)
{
    CBigInt result;
    if (!units.empty())
        mpz_import(result.m_value, units.size(), -1, sizeof(std::uint32_t), 0, 0, units.data());
    return result;
}

std::vector<std::uint32_t> CBigInt::Units() const
{
    // Bits are rounded up to whole 32-bit units plus one spare slot, e.g. 2^32 has 33 bits, giving
    // 3 slots and count 2. Zero gives 2 slots and count 0, so the result is empty. mpz_export
    // writes only the magnitude.
    std::vector<std::uint32_t> units((mpz_sizeinbase(m_value, 2) + 31) / 32 + 1);
    std::size_t count = 0;
    mpz_export(units.data(), &count, -1, sizeof(std::uint32_t), 0, 0, m_value);
    units.resize(count);
    return units;
}

CBigInt& CBigInt::operator+=(const CBigInt& other)
{
    mpz_add(m_value, m_value, other.m_value);
    return *this;
}

CBigInt& CBigInt::operator-=(const CBigInt& other)
{
    mpz_sub(m_value, m_value, other.m_value);
    return *this;
}

CBigInt operator*(const CBigInt& a, const CBigInt& b)
{
    CBigInt result;
    mpz_mul(result.m_value, a.m_value, b.m_value);
    return result;
}

CBigInt operator/(const CBigInt& a, const CBigInt& b)
{
    if (b.IsZero())
        throw CRunException("大数除以零");
    CBigInt result;
    mpz_tdiv_q(result.m_value, a.m_value, b.m_value);
    return result;
}

CBigInt operator%(const CBigInt& a, const CBigInt& b)
{
    if (b.IsZero())
        throw CRunException("大数除以零");
    CBigInt result;
    mpz_tdiv_r(result.m_value, a.m_value, b.m_value);
    return result;
}

std::uint32_t CBigInt::LowUnit() const
{
    // Index 0 of zero yields 0; the cast keeps the limb's low 32 bits.
    return static_cast<std::uint32_t>(mpz_getlimbn(m_value, 0));
}

std::string CBigInt::ToDecimal() const
{
    // The base-10 size may be one too large; the extra 2 bytes hold a minus sign and the
    // terminator, and strlen trims any surplus.
    std::string text(mpz_sizeinbase(m_value, 10) + 2, '\0');
    mpz_get_str(text.data(), 10, m_value);
    text.resize(std::strlen(text.c_str()));
    return text;
}

CBigInt BigGcd(const CBigInt& a, const CBigInt& b)
{
    CBigInt result;
    mpz_gcd(result.Raw(), a.Raw(), b.Raw());
    return result;
}

CBigInt BigModInverse(const CBigInt& a, const CBigInt& m)
{
    CBigInt result;
    // mpz_invert returns 0 when a and m share a factor; a zero modulus is rejected before the
    // call.
    if (m.IsZero() || mpz_invert(result.Raw(), a.Raw(), m.Raw()) == 0)
        throw CRunException("大数没有模逆");
    return result;
}

CBigInt BigModPower(const CBigInt& x, const CBigInt& e, const CBigInt& m)
{
    if (e.IsNegative() || m.IsZero() || m.IsNegative())
        throw CRunException("大数模幂的参数无效");
    CBigInt result;
    mpz_powm(result.Raw(), x.Raw(), e.Raw(), m.Raw());
    return result;
}

CBigInt BigIntFromText(const char* text)
{
    CBigInt value;
    if (!text)
        return value;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // A shift by 8 bits multiplies by 256, e.g. "AB" gives 0x41 * 256 + 0x42 = 16706.
        mpz_mul_2exp(value.Raw(), value.Raw(), 8);
        mpz_add_ui(value.Raw(), value.Raw(), *p);
    }
    return value;
}

}  // namespace Tamrovel
