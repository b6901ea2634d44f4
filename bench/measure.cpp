#include "measure.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

double medianSeconds(int runs, const std::function<void()> &setup,
                     const std::function<void()> &body)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        if (setup)
            setup();
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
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
