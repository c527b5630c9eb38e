#pragma once
// Signed arbitrary-precision integers on GMP, with the few operations the request cipher needs.

#include <gmp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Tamrovel {

class CBigInt {
public:
    CBigInt() { mpz_init(m_value); }
    CBigInt(long value) { mpz_init_set_si(m_value, value); }  // NOLINT: numbers convert freely
    CBigInt(const CBigInt& other) { mpz_init_set(m_value, other.m_value); }
    CBigInt(CBigInt&& other) noexcept
    {
        mpz_init(m_value);
        mpz_swap(m_value, other.m_value);
    }
    CBigInt& operator=(const CBigInt& other)
    {
        mpz_set(m_value, other.m_value);
        return *this;
    }
    CBigInt& operator=(CBigInt&& other) noexcept
    {
        mpz_swap(m_value, other.m_value);
        return *this;
    }
    ~CBigInt() { mpz_clear(m_value); }

    static CBigInt FromUnsigned(unsigned long value);
    // 32-bit units, least significant first.
    static CBigInt FromUnits(const std::vector<std::uint32_t>& units);
    std::vector<std::uint32_t> Units() const;  // of the magnitude; empty for zero

    CBigInt& operator+=(const CBigInt& other);
    CBigInt& operator-=(const CBigInt& other);
    friend CBigInt operator+(CBigInt a, const CBigInt& b) { return a += b; }
    friend CBigInt operator-(CBigInt a, const CBigInt& b) { return a -= b; }
    friend CBigInt operator*(const CBigInt& a, const CBigInt& b);
    // The quotient is truncated (its sign is the exclusive-or of the signs); the remainder takes
    // the dividend's sign. Division by zero throws CRunException.
    friend CBigInt operator/(const CBigInt& a, const CBigInt& b);
    friend CBigInt operator%(const CBigInt& a, const CBigInt& b);
    friend int Compare(const CBigInt& a, const CBigInt& b) { return mpz_cmp(a.m_value, b.m_value); }
    friend bool operator==(const CBigInt& a, const CBigInt& b) { return Compare(a, b) == 0; }
    friend auto operator<=>(const CBigInt& a, const CBigInt& b) { return Compare(a, b) <=> 0; }

    bool IsZero() const { return mpz_sgn(m_value) == 0; }
    bool IsNegative() const { return mpz_sgn(m_value) < 0; }
    // Index of the highest set bit + 1 (0 for zero).
    std::size_t BitCount() const { return IsZero() ? 0 : mpz_sizeinbase(m_value, 2); }
    // The lowest 32-bit unit of the magnitude.
    std::uint32_t LowUnit() const;
    std::string ToDecimal() const;

    const mpz_t& Raw() const { return m_value; }
    mpz_t& Raw() { return m_value; }

private:
    mpz_t m_value;
};

CBigInt BigGcd(const CBigInt& a, const CBigInt& b);
// The inverse of a modulo m; throws CRunException when there is none.
CBigInt BigModInverse(const CBigInt& a, const CBigInt& m);
// x^e mod m for e >= 0 and m > 0.
CBigInt BigModPower(const CBigInt& x, const CBigInt& e, const CBigInt& m);
// Each byte of the text (unsigned) in turn: value = value * 256 + byte; empty gives 0.
CBigInt BigIntFromText(const char* text);

}  // namespace Tamrovel
