#pragma once

#include <QString>

#include <functional>

class QWidget;

// Timing helpers shared by the benchmark modes. Every figure is the median of repeated
// runs; the untimed setup of each run brings the state back to where the run starts.
namespace bench {

double medianSeconds(int runs, const std::function<void()> &setup,
                     const std::function<void()> &body);

// Lets the view's delayed layout run and paints its viewport at once, as the screen
// would see it.
void paintNow(QWidget *view);

// One result line for bench.sh: "key seconds" (or another unit's plain number).
void report(const char *key, double value);

// Stops the program with a message on stderr when a run did not give what it should.
[[noreturn]] void fail(const QString &what);

} // namespace bench
