/*
 * Runs both directions in one loop. Each byte is XORed with bits 8 to 15 of a running 32-bit key,
 * and the key then advances from the plain byte: the input when scrambling and the output when
 * descrambling. Both sides therefore step the key alike.
 */
#include "foundation/Scrambler.h"

#include <cstring>

namespace Tamrovel {

namespace {

int Run(std::uint8_t* out, const std::uint8_t* in, int len, int key, unsigned mult, unsigned add, bool scramble)
{
    if (!out || !in)
        return 0;
    // len 0 means NUL-terminated input; a negative len returns 0 without writing.
    if (len == 0)
        len = static_cast<int>(std::strlen(reinterpret_cast<const char*>(in)));
    if (len <= 0)
        return 0;
    std::uint32_t running = static_cast<std::uint32_t>(key);
    for (int i = 0; i < len; ++i) {
        const std::uint8_t k = static_cast<std::uint8_t>(running >> 8);
        const std::uint8_t input = in[i];
        const std::uint8_t output = input ^ k;
        out[i] = output;
        const std::uint8_t plain = scramble ? input : output;
        // The sum is reduced modulo 256 before the multiply, and the unsigned arithmetic wraps
        // modulo 2^32 when stored in running.
        running = add + mult * ((plain + running) % 256u);
    }
    // out[len] is written, so out needs len + 1 bytes.
    out[len] = 0;
    return len;
}

}  // namespace

int ScrambleBytes(std::uint8_t* out, const std::uint8_t* in, int len, int key, unsigned mult, unsigned add)
{
    return Run(out, in, len, key, mult, add, true);
}

int DescrambleBytes(std::uint8_t* out, const std::uint8_t* in, int len, int key, unsigned mult, unsigned add)
{
    return Run(out, in, len, key, mult, add, false);
}

int Descramble(const std::uint8_t* in, int len, std::uint8_t* out, int key)
{
    return DescrambleBytes(out, in, len, key, kScrambleMultiplier, kScrambleAddend);
}

}  // namespace Tamrovel
