#include "measure.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>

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
