#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Timing helpers shared by the benchmark modes. Every figure is the median of repeated
// runs; the untimed setup of each run brings the state back to where the run starts.
namespace bench {

double medianSeconds(int runs, const std::function<void()> &setup,
                     const std::function<void()> &body);
double median(std::vector<double> samples);
// How long body took, in seconds.
double secondsOf(const std::function<void()> &body);

// Runs a command (found on PATH) to its end, as a shell would; stops the program when it
// fails.
void runCommand(const std::vector<QByteArray> &command);

// The regular files in the tree under dir, links not followed.
int countFiles(const QString &dir);

// Lets the view's delayed layout run and paints its viewport at once, as the screen
// would see it.
void paintNow(QWidget *view);

// How long op took, run from the event loop, and the longest time the loop went without
// turning meanwhile: a timer ticks every 2 ms on the window's thread, and the longest gap
// between two ticks (counting the start and the end of op) is the stall.
struct StallFigure
{
    double longest = 0; // seconds
    double took = 0;    // seconds
};
StallFigure runWithStallWatch(const std::function<void()> &op);

// One result line for bench.sh: "key seconds" (or another unit's plain number).
void report(const char *key, double value);

// Stops the program with a message on stderr when a run did not give what it should.
[[noreturn]] void fail(const QString &what);

} // namespace bench
