#include "read_steps.h"

#include "core/parallel.h"
#include "core/platform/large_buffer.h"
#include "measure.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

void Report(const char *key, double value)
{
    std::printf("%s %.6f\n", key, value);
}

// Fresh memory of `size` bytes prepared as the read prepares its buffers, on `threads` threads;
// the time it takes, then one pass that reads it back so that nothing is optimised away.
double PrepareFresh(std::size_t size, int threads, quint64 &sink)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<char[]> memory(new char[size]);
    if (!PrepareLargeBuffers({LargeBuffer{memory.get(), size, size}}, threads))
        std::printf("prepare_failed 1\n");
    const double elapsed = Milliseconds(timer.nsecsElapsed());
    for (std::size_t at = 0; at < size; at += 4096)
        sink += uchar(memory[at]);
    return elapsed;
}

} // namespace

int RunReadStepsTrial(const QString &path)
{
    quint64 sink = 0;
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const qint64 size = file.size();
    std::unique_ptr<char[]> bytes(new char[size_t(size)]);
    if (file.read(bytes.get(), size) != size)
        return 1;
    Report("step_file", Milliseconds(timer.nsecsElapsed()));

    const std::size_t fresh = std::size_t(size) * 4;
    Report("step_fresh1", PrepareFresh(fresh, 1, sink));
    Report("step_fresh2", PrepareFresh(fresh, 2, sink));

    // The read starts its parts' threads a few times a load: the cost of one, in microseconds.
    constexpr int starts = 200;
    timer.restart();
    for (int i = 0; i < starts; ++i)
        RunParts(2, [&](int part) { sink += quint64(part); });
    Report("step_thread_us", Milliseconds(timer.nsecsElapsed()) * 1000 / starts);
    Report("sink", double(sink % 7));
    return 0;
}
