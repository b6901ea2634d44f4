#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

namespace app {

// The program opens no path and takes no options; it only answers "--help" and "--version"
// (anywhere among its arguments, "--help" first), by printing to out, so that both work
// without a display. Returns the exit code then, and nothing for any other command line,
// which starts the program as usual. arguments excludes the program's own name.
std::optional<int> answerCommandLine(const QStringList &arguments, QTextStream &out);

// The same over main's arguments, printing to standard output.
std::optional<int> answerCommandLine(int argc, char *argv[]);

} // namespace app
