#!/usr/bin/env bash
# Checks the promises of docs/ARCHITECTURE.md that the compiler cannot: only the platform
# room includes POSIX and Linux headers or asks which system it runs on.
set -euo pipefail
cd "$(dirname "$0")/.."

posix='^[[:space:]]*#[[:space:]]*include[[:space:]]*<((unistd|fcntl|dirent|signal|pwd|grp|mntent|spawn|poll|termios|dlfcn|pthread|sched|utime|fnmatch|glob|wordexp|syslog)\.h|(sys|linux|asm|bits)/)'
status=0
while IFS= read -r hit; do
    echo "only src/platform may include POSIX or Linux headers: $hit" >&2
    status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' "$posix" src | grep -v '^src/platform/' || true)
while IFS= read -r hit; do
    echo "only src/platform may test the operating system: $hit" >&2
    status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' '#[[:space:]]*if.*Q_OS_' src | grep -v '^src/platform/' || true)
[ $status -eq 0 ] && echo "layering: ok"
exit $status
