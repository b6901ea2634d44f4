/*
 * Timing and process helpers for the benchmarks. medianSeconds runs an optional untimed setup
 * before each timed body and returns the median of the samples. runWithStallWatch times an
 * operation from inside a nested event loop while a 2 ms timer records the longest gap between
 * ticks. runCommand, countFiles, report and fail cover spawning a command, walking a tree and
 * writing results, and fail ends the program.
 */
#include "measure.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "core/platform/namecodec.h"

#include <ftw.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char **environ;

namespace bench {

double medianSeconds(int runs, const std::function<void()> &setup,
                     const std::function<void()> &body)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup();
        samples.push_back(secondsOf(body));
    }
    return median(std::move(samples));
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // Odd counts take the middle sample and even counts average the two middle ones: {3,1,2} gives
    // 2, {4,1,3,2} gives 2.5.
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

double secondsOf(const std::function<void()> &body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runCommand(const std::vector<QByteArray> &command)
{
    std::vector<char *> argv;
    argv.reserve(command.size() + 1);
    for (const QByteArray &arg : command)
        argv.push_back(const_cast<char *>(arg.constData()));
    // The argument pointers borrow the buffers of command, and posix_spawnp needs the null entry
    // to end the list.
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    // A failed spawn, a failed wait, a death by signal or a non-zero exit status each end the
    // program through fail.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 failed").arg(QLatin1String(command.front())));
}

void paintNow(QWidget *view)
{
    QCoreApplication::processEvents();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(view))
        area->viewport()->repaint();
    else
        view->repaint();
}

StallFigure runWithStallWatch(const std::function<void()> &op)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    QEventLoop loop;
    qint64 took = 0;
    // op runs inside loop.exec, so ticks arrive only when op itself lets events through; the
    // closing tick counts the gap from the last tick to op's end.
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        ticker.start();
        op();
        tick();
        took = clock.nsecsElapsed();
        ticker.stop();
        loop.quit();
    });
    loop.exec();
    return {double(longest) / 1e9, double(took) / 1e9};
}

namespace {

// Kept at file scope because the nftw callback takes no user data; countFiles zeroes it before
// each walk.
int regularFiles = 0;

int countRegular(const char *, const struct stat *, int type, struct FTW *)
{
    regularFiles += type == FTW_F ? 1 : 0;
    return 0;
}

} // namespace

int countFiles(const QString &dir)
{
    regularFiles = 0;
    nftw(platform::encodeName(dir).constData(), countRegular, 64, FTW_PHYS);
    return regularFiles;
}

void report(const char *key, double value)
{
    std::printf("%s %.9g\n", key, value);
    std::fflush(stdout);
}

void fail(const QString &what)
{
    std::fprintf(stderr, "torvi_bench: %s\n", qPrintable(what));
    std::exit(2);
}

} // namespace bench
