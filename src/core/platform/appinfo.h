#pragma once

#include <QString>
#include <QStringList>

// The program's version, held in one place (the project's version in CMake), and where it lies.
namespace platform {

inline constexpr int VersionMajor = TORVI_VERSION_MAJOR;
inline constexpr int VersionMinor = TORVI_VERSION_MINOR;
inline constexpr int VersionRevision = TORVI_VERSION_PATCH;

// The directory of the running executable, and its file name without extension.
QString executableDirectory();
QString executableBaseName();

// The directories the program's data files (the help document) are looked for in, in order:
// the executable's own directory (a build tree), share/torvi beside the bin directory it lies
// in (an installed or unpacked package, wherever it was put), then the directory the build was
// configured to install into, as a last resort. Paths are cleaned; none appears twice.
QStringList dataDirectories(const QString &executableDirectory);
QStringList dataDirectories();

} // namespace platform
