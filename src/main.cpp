#include "gui/app/application.h"
#include "gui/app/commandline.h"

#include <QApplication>

#ifdef TORVI_TEST_PROBE
#include "gui/testprobe/testprobe.h"
#endif

int main(int argc, char *argv[])
{
    // Answered before the application object exists, so no display is needed.
    if (const std::optional<int> code = app::answerCommandLine(argc, argv))
        return *code;
    QApplication application(argc, argv);
    app::setUpApplication(application);
#ifdef TORVI_TEST_PROBE
    testprobe::startIfAsked();
#endif
    return app::run(application);
}
