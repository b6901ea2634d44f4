#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

namespace app {

// The program opens no path; it answers "-h"/"--help" and "-v"/"--version" (anywhere among
// its arguments, help first) by printing to out, so that both work without a display, and
// refuses an option it does not know with one line on err (exit code 2) before any display
// is opened. Qt's own options (-platform NAME, -style NAME, ...) are known; arguments that
// are no option, and all after "--", start the program as usual. Returns the exit code when
// answered, nothing when the program is to start. arguments excludes the program's own name.
std::optional<int> answerCommandLine(const QStringList &arguments, QTextStream &out,
                                     QTextStream &err);

// The same over main's arguments, printing to standard output and standard error.
std::optional<int> answerCommandLine(int argc, char *argv[]);

} // namespace app
