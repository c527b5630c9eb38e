/*
 * Fills a table of the first 200 primes with a sieve of Eratosthenes, then FindPrime walks windows
 * of 1000 numbers from start. In each window it strikes every offset that a table prime divides
 * and runs IsProbablePrime on the survivors in rising order. The constructor fills the table that
 * every search reads.
 */
#include "foundation/PrimeSieve.h"

namespace Tamrovel {

namespace {

constexpr unsigned kSieveLimit = 1600;
constexpr std::size_t kTablePrimes = 200;
constexpr unsigned kWindow = 1000;

}  // namespace

CPrimeSieve::CPrimeSieve()
{
    std::vector<bool> composite(kSieveLimit, false);
    // 1600 is above the 200th prime, 1223, so the count of 200, not the limit, ends the loop.
    for (unsigned n = 2; n < kSieveLimit && m_primes.size() < kTablePrimes; ++n) {
        if (composite[n])
            continue;
        m_primes.push_back(n);
        // Marking starts at n * n because smaller multiples were struck by smaller primes; n stays
        // below 1600, so n * n cannot overflow.
        for (unsigned k = n * n; k < kSieveLimit; k += n)
            composite[k] = true;
    }
}

bool IsProbablePrime(const CBigInt& c)
{
    if (Compare(c, CBigInt(1)) <= 0)
        return false;
    const CBigInt exponent = c - CBigInt(1);
    for (long base : {2L, 3L, 5L, 7L})
        if (BigModPower(CBigInt(base), exponent, c) != CBigInt(1))
            return false;
    return true;
}

CBigInt CPrimeSieve::FindPrime(CBigInt start) const
{
    for (;;) {
        std::vector<bool> struck(kWindow, false);
        for (unsigned p : m_primes) {
            const unsigned long remainder = mpz_fdiv_ui(start.Raw(), p);
            // The first multiple of p at or after start lies p - remainder ahead: start 1000 and p
            // 7 give remainder 6, so offset 1 (1001 = 7 * 143) is struck first.
            for (unsigned long offset = remainder == 0 ? 0 : p - remainder; offset < kWindow; offset += p)
                struck[offset] = true;
        }
        for (unsigned offset = 0; offset < kWindow; ++offset) {
            if (struck[offset])
                continue;
            CBigInt candidate = start + CBigInt::FromUnsigned(offset);
            if (IsProbablePrime(candidate))
                return candidate;
        }
        // No survivor passed the tests, so the next window begins right after this one.
        start += CBigInt(static_cast<long>(kWindow));
    }
}

}  // namespace Tamrovel
