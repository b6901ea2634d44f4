#pragma once

class QApplication;

namespace app {

// Prepares the application object: translations, fonts, names.
void setUpApplication(QApplication &application);

// Starts the program: the splash, then the main window. Returns the exit code once the event
// loop has ended; from then on the process ends within half a second, even when tearing
// down waits for a worker that a dead mount holds.
int run(QApplication &application);

} // namespace app
