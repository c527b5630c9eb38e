#pragma once
// Seeds the C library's random generator: with the seed when it is not 0, else from the clock,
// once per process.

namespace Tamrovel {

class CRandomSeed {
public:
    explicit CRandomSeed(unsigned seed = 0);
};

}  // namespace Tamrovel
