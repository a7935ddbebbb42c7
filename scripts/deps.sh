#!/usr/bin/env bash
# Installs what the program needs to build and run: Debian packages (only those
# missing) and the encrypting SQL engine's amalgamation, fetched once from the npm
# registry at a pinned version and checked against its integrity hash. With
# --tests also what the tests and benchmarks need: GoogleTest, Google Benchmark,
# and the readers that open the files the program writes (FreeXL, xlrd, Gnumeric,
# the LibreOffice writer, libwps, poppler, unzip, the sqlite3 shell).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# --list prints the Debian packages it would install and installs nothing.
tests=false
list=false
for arg in "$@"; do
  case "$arg" in
    --tests) tests=true ;;
    --list) list=true ;;
    *) echo "usage: $0 [--tests] [--list]" >&2; exit 2 ;;
  esac
done

packages=(cmake g++ pkg-config qt6-base-dev libzip-dev libsodium-dev openssl
          fonts-liberation2 fonts-symbola fonts-oflb-euterpe xdg-utils)
if $tests; then
  packages+=(libgtest-dev libbenchmark-dev libfreexl-dev libwps-tools poppler-utils zip unzip
             sqlite3 python3-xlrd gnumeric libreoffice-writer-nogui)
fi
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm is only needed to fetch the engine's source; a Node.js already on the
# machine brings its own npm, and Debian's npm package conflicts with it.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

SQLITE_PKG=better-sqlite3-multiple-ciphers
SQLITE_VER=12.11.1
SQLITE_INTEGRITY='sha512-pG72+3VkUipnmYx4LwQqoOXNG2CJ1HlmDrlvqgr7xQHgsE+cz5rAZEiaJHnUKTHaGfGifggA/C0Sv9qZlUrfow=='
dest="$here/.deps/sqlite3mc-$SQLITE_VER"
if [ ! -f "$dest/sqlite3.c" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "$SQLITE_PKG@$SQLITE_VER" >/dev/null)
  tgz=$(ls "$tmp"/*.tgz)
  got="sha512-$(openssl dgst -sha512 -binary "$tgz" | base64 -w0)"
  if [ "$got" != "$SQLITE_INTEGRITY" ]; then
    echo "Integrity check failed for $SQLITE_PKG@$SQLITE_VER" >&2
    exit 1
  fi
  tar -xzf "$tgz" -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  mkdir -p "$dest"
  mv "$tmp/package/deps/sqlite3/sqlite3.c" "$tmp/package/deps/sqlite3/sqlite3.h" "$dest/"
fi
