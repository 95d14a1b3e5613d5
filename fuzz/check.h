#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run when an invariant fails, in any build type; libFuzzer keeps the input that did it.
inline void Require(bool holds, const char *invariant)
{
    if (!holds) {
        std::fprintf(stderr, "invariant failed: %s\n", invariant);
        std::abort();
    }
}
