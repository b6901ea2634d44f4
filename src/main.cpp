#include "app/application.h"

#include <QApplication>

#ifdef TORVI_TEST_PROBE
#include "testprobe/testprobe.h"
#endif

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    app::setUpApplication(application);
#ifdef TORVI_TEST_PROBE
    testprobe::startIfAsked();
#endif
    return app::run(application);
}
