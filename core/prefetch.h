#pragma once

// Asks the processor to start bringing `address` into its caches, so that a read a little later
// does not wait for memory. Only a hint: nothing at all where the compiler cannot give it.
inline void PrefetchAddress(const void *address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
