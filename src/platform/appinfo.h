#pragma once

#include <QString>

// The program's name and version, held in one place (the project's version in CMake).
namespace platform {

inline constexpr int VersionMajor = TORVI_VERSION_MAJOR;
inline constexpr int VersionMinor = TORVI_VERSION_MINOR;
inline constexpr int VersionRevision = TORVI_VERSION_PATCH;

// The application title shown in captions, the splash and the about box.
QString applicationTitle();

// The directory of the running executable, and its file name without extension.
QString executableDirectory();
QString executableBaseName();

} // namespace platform
