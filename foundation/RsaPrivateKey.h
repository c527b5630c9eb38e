#pragma once
// The key pair of the request cipher, derived from two key texts that client and server share.

#include "foundation/BigInt.h"

namespace Tamrovel {

class CRsaPublicKey {
public:
    // x^e mod m.
    CBigInt Encrypt(const CBigInt& x) const { return BigModPower(x, m_e, m_m); }

    CBigInt m_m;
    CBigInt m_e;
};

class CRsaPrivateKey : public CRsaPublicKey {
public:
    // p and q are the primes found from each text (the smaller one is p); m = p * q; e starts
    // at startExponent (odd) and rises by 2 until it is prime to p - 1 and q - 1. Texts that give
    // the same prime are refused with CRunException.
    void Create(const char* text1, const char* text2, unsigned long startExponent);
    // c^d mod m through the two primes.
    CBigInt Decrypt(const CBigInt& c) const;

    CBigInt m_p;
    CBigInt m_q;
};

}  // namespace Tamrovel
