#!/usr/bin/env bash
# Installs what is missing, builds, installs the program into a folder that no
# rebuild or `git clean` touches, creates a sample library there on first use and
# starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target Tamblor tamblor-newlibrary

home="${XDG_DATA_HOME:-$HOME/.local/share}/TamblorFolvane"
program="${TAMBLOR_PROGRAM_FOLDER:-$home/program}"
mkdir -p "$program"
# The program file and what ships beside it are replaced; the library never is.
install -m 755 build/src/app/Tamblor "$program/Tamblor.new"
mv -f "$program/Tamblor.new" "$program/Tamblor"
cp -R payload/. "$program/"

if [ ! -e "$program/Tamblor.INI" ] && [ ! -e "$program/Databases" ]; then
  echo "First start: creating a sample library in $program"
  build/src/setup/tamblor-newlibrary "$program" --sample
  echo "Type that user name and password into the log-in form that opens now."
elif [ ! -e "$program/Tamblor.INI" ] || [ ! -e "$program/Databases" ]; then
  echo "$program holds only part of a library (Tamblor.INI or Databases is missing); not touching it." >&2
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY/WAYLAND_DISPLAY unset); the program needs a desktop session, e.g. xvfb-run ./run.sh" >&2
fi
exec "$program/Tamblor" "$@"
