#!/usr/bin/env bash
# Checks the promises of docs/ARCHITECTURE.md that the compiler cannot:
#  - only the core's platform part (src/core/platform) includes POSIX and Linux headers or
#    asks which system it runs on;
#  - the core (src/core) includes nothing of the windows (src/gui) and links Qt Core alone,
#    and, privately, Qt D-Bus, which only its platform part includes (the system's services);
#  - the file operations (src/gui/fileops) reach the panes through their workspace only:
#    of the panes they include the side enum alone;
#  - the core holds no text the user reads: a string literal there is ASCII, unless its line
#    says it is a file-system name ("// a folder's name").
set -euo pipefail
cd "$(dirname "$0")/.."

sources() { grep -rnE --include='*.cpp' --include='*.h' "$@" || true; }

posix='^[[:space:]]*#[[:space:]]*include[[:space:]]*<((unistd|fcntl|dirent|signal|pwd|grp|mntent|spawn|poll|termios|dlfcn|pthread|sched|utime|fnmatch|glob|wordexp|syslog)\.h|(sys|linux|asm|bits)/)'
status=0
fail() {
    echo "$1: $2" >&2
    status=1
}
while IFS= read -r hit; do fail "only src/core/platform may include POSIX or Linux headers" "$hit"
done < <(sources "$posix" src | grep -v '^src/core/platform/')
while IFS= read -r hit; do fail "only src/core/platform may test the operating system" "$hit"
done < <(sources '#[[:space:]]*if.*Q_OS_' src | grep -v '^src/core/platform/')
while IFS= read -r hit; do fail "the core may not include the windows" "$hit"
done < <(sources '#[[:space:]]*include[[:space:]]*"gui/' src/core)
while IFS= read -r hit; do fail "the file operations include no pane controls" "$hit"
done < <(sources '#[[:space:]]*include[[:space:]]*"gui/panes/' src/gui/fileops |
    grep -v '"gui/panes/paneside\.h"')
while IFS= read -r hit; do fail "the core holds no user-visible text" "$hit"
done < <(grep -rnP --include='*.cpp' --include='*.h' '^(?!\s*//).*"[^"]*[^\x00-\x7F][^"]*"' src/core |
    grep -v "// a folder's name" || true)
while IFS= read -r hit; do fail "only the platform part talks D-Bus" "$hit"
done < <(sources '#[[:space:]]*include[[:space:]]*<QtDBus|#[[:space:]]*include[[:space:]]*<QDBus' src |
    grep -v '^src/core/platform/')
if ! grep -qE '^torvi_room\(torvi_core src/core Qt6::Core\)$' CMakeLists.txt ||
    [ "$(grep -cE '^target_link_libraries\(torvi_core ' CMakeLists.txt)" != 1 ] ||
    ! grep -qE '^target_link_libraries\(torvi_core PRIVATE Qt6::DBus\)$' CMakeLists.txt; then
    fail "the core links Qt Core alone, and Qt D-Bus privately" "CMakeLists.txt"
fi
[ $status -eq 0 ] && echo "layering: ok"
exit $status
