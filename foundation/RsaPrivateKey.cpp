/*
 * Create turns each key text into a number, takes the next probable prime from it, orders the pair
 * so that p <= q, and picks the first odd e from startExponent that is prime to both p - 1 and q -
 * 1. Decrypt works by Chinese remaindering over the fields Create set, so Create must run first.
 */
#include "foundation/RsaPrivateKey.h"

#include "foundation/Exception.h"
#include "foundation/PrimeSieve.h"

#include <utility>

namespace Tamrovel {

void CRsaPrivateKey::Create(const char* text1, const char* text2, unsigned long startExponent)
{
    const CPrimeSieve sieve;
    m_p = sieve.FindPrime(BigIntFromText(text1));
    m_q = sieve.FindPrime(BigIntFromText(text2));
    if (m_p > m_q)
        std::swap(m_p, m_q);
    if (m_p == m_q)
        throw CRunException("请求密码的两个密钥文字不能相同");
    m_m = m_p * m_q;
    // The OR makes an even start odd, so 65536 starts at 65537.
    m_e = CBigInt::FromUnsigned(startExponent | 1UL);
    const CBigInt one(1);
    const CBigInt p1 = m_p - one, q1 = m_q - one;
    while (BigGcd(p1, m_e) != one || BigGcd(q1, m_e) != one)
        m_e += CBigInt(2);
}

CBigInt CRsaPrivateKey::Decrypt(const CBigInt& c) const
{
    const CBigInt one(1);
    const CBigInt p1 = m_p - one, q1 = m_q - one;
    // d is recomputed on every call as the inverse of e modulo (p - 1)(q - 1); the inverse exists
    // because Create made e prime to both.
    const CBigInt d = BigModInverse(m_e, p1 * q1);
    const CBigInt u = BigModInverse(m_p, m_q);
    const CBigInt dp = d % p1, dq = d % q1;
    const CBigInt a = BigModPower(c % m_p, dp, m_p);
    CBigInt b = BigModPower(c % m_q, dq, m_q);
    // b - a must not go negative, and adding q suffices since a < p <= q; the result a + p * ((b -
    // a) * p^-1 mod q) is the value below m with both residues.
    if (b < a)
        b += m_q;
    return a + m_p * (((b - a) * u) % m_q);
}

}  // namespace Tamrovel
