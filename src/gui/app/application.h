#pragma once

class QApplication;

namespace app {

// Prepares the application object: translations, fonts, names.
void setUpApplication(QApplication &application);

// Starts the program: the splash, then the main window. Returns the exit code.
int run(QApplication &application);

} // namespace app
