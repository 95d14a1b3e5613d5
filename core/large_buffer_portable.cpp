#include "large_buffer.h"

void PrepareLargeBuffer(void *, std::size_t, std::size_t) { }
