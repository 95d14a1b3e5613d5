#pragma once

#include <cstddef>
#include <functional>

// On a virtual machine the first write to each fresh 4 KiB page costs microseconds, which is
// most of the time a large dictionary takes to load. Asks the system to back the `capacity`
// bytes at `data` with large pages and to fault in the first `used` bytes in one call.
// Only advice: where the system cannot, nothing changes. Small buffers are left alone. Asks
// `keepGoing` now and then (when given): false stops the work and is returned.
bool PrepareLargeBuffer(
    void *data, std::size_t capacity, std::size_t used, const std::function<bool()> &keepGoing = {});
