// torvi_bench MODE ARGS: one figure group per mode; bench.sh drives it and prints the table.
#include "fixtures.h"
#include "measure.h"

#include "gui/app/application.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace bench {
// Declared here for the dispatch in main; each must match its definition elsewhere in the bench
// sources.
void runListingFigures(const QString &root, const QString &only);
void runFileSystemModelFigure(const QString &root);
void runStartup(const QString &dir, int expected);
void runFileSystemModelPanes(const QString &dir);
void runFileCopy(const QString &source, const QString &target, int runs);
void runTreeCopy(const QString &source, const QString &target, int runs);
void runStalls(const QString &root, const QString &work, const QString &only);
void runScaleListing(const QString &dir, const QString &empty, const char *suffix);
void runTwoHundredThousand(const QString &work);
void runLiveFill(const QString &work);
void runWindowCopies(const QString &root, const QString &work, int runs, const QString &only);
} // namespace bench

namespace {

// The offscreen platform says it cannot size windows each time a progress window shows;
// that is no news for a figure.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only messages containing this text are dropped; every other one goes on to Qt's default
    // output.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

} // namespace

// MODE picks one figure group; its own arguments follow in the order the usage text lists.
int main(int argc, char **argv)
{
    // Installed first, so messages raised while building QApplication also pass through the
    // filter.
    qInstallMessageHandler(quietHandler);
    // With no mode there is nothing to run, so the usage goes to stderr and the exit code is 1.
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: torvi_bench fixtures ROOT | fixture-1m DIR | fixture-1m-real DIR |\n"
                     "       lists ROOT [FIGURE] | qfsm ROOT | lists-1m DIR EMPTY |\n"
                     "       lists-1m-real DIR EMPTY |\n"
                     "       startup DIR [FILES] | qfsm-panes DIR |\n"
                     "       copy-file SOURCE TARGET RUNS | copy-tree SOURCE TARGET RUNS |\n"
                     "       stalls ROOT WORK [FIGURE,...] | run-200k WORK | live-100k WORK |\n"
                     "       window-copy ROOT WORK RUNS [tree|file]\n");
        return 1;
    }
    const char *mode = argv[1];
    // The fixture modes need exactly one argument and return before any QApplication exists; with
    // another count they fall through to the dispatch below, match no mode there and return 1.
    if (std::strcmp(mode, "fixtures") == 0 && argc == 3) {
        bench::makeFixtures(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (std::strcmp(mode, "fixture-1m") == 0 && argc == 3) {
        bench::makeMillionFixture(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (std::strcmp(mode, "fixture-1m-real") == 0 && argc == 3) {
        bench::makeRealNamesFixture(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    // Every remaining mode shares this one application, set up before any window is made.
    QApplication application(argc, argv);
    app::setUpApplication(application);
    // Missing arguments become empty strings and are passed on as they are.
    const QString first = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString second = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    // RUNS is argv[4]: "copy-file a b 3" runs three times, no fourth argument gives 5, and text
    // atoi cannot read gives 0.
    const int runs = argc > 4 ? std::atoi(argv[4]) : 5;
    if (std::strcmp(mode, "lists") == 0)
        bench::runListingFigures(first, second);
    else if (std::strcmp(mode, "qfsm") == 0)
        bench::runFileSystemModelFigure(first);
    else if (std::strcmp(mode, "startup") == 0)
        bench::runStartup(first, argc > 3 ? std::atoi(argv[3]) : bench::FileCount);
    else if (std::strcmp(mode, "lists-1m") == 0)
        bench::runScaleListing(first, second, "");
    else if (std::strcmp(mode, "lists-1m-real") == 0)
        bench::runScaleListing(first, second, "_real");
    else if (std::strcmp(mode, "run-200k") == 0)
        bench::runTwoHundredThousand(first);
    else if (std::strcmp(mode, "live-100k") == 0)
        bench::runLiveFill(first);
    else if (std::strcmp(mode, "qfsm-panes") == 0)
        bench::runFileSystemModelPanes(first);
    else if (std::strcmp(mode, "copy-file") == 0)
        bench::runFileCopy(first, second, runs);
    else if (std::strcmp(mode, "copy-tree") == 0)
        bench::runTreeCopy(first, second, runs);
    else if (std::strcmp(mode, "window-copy") == 0)
        bench::runWindowCopies(first, second, runs,
                               argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
    else if (std::strcmp(mode, "stalls") == 0)
        bench::runStalls(first, second, argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    else
        return 1;
    // Each known mode ends here with 0; an unknown mode returned 1 above.
    return 0;
}
