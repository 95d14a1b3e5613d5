#pragma once

#include <QtGlobal>

// Asks the processor to start bringing `address` into its caches, so that a read a little later
// does not wait for memory. Only a hint: nothing at all where the compiler cannot give it.
// Always inlined: GCC takes a function that only prefetches for one without effect and drops
// the calls to it.
Q_ALWAYS_INLINE void PrefetchAddress(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    Q_UNUSED(address);
#endif
}
