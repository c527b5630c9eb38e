#pragma once
// The prime search of the request cipher: windows of 1000 candidates sieved by the first 200
// primes, then Fermat tests with the bases 2, 3, 5 and 7.

#include "foundation/BigInt.h"

#include <vector>

namespace Tamrovel {

class CPrimeSieve {
public:
    CPrimeSieve();
    // The first candidate from start upwards that survives the sieve and the Fermat tests.
    CBigInt FindPrime(CBigInt start) const;
    const std::vector<unsigned>& Primes() const { return m_primes; }

private:
    std::vector<unsigned> m_primes;  // the first 200 primes
};

// a^(c - 1) mod c == 1 for a = 2, 3, 5 and 7.
bool IsProbablePrime(const CBigInt& c);

}  // namespace Tamrovel
