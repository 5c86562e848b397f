#!/usr/bin/env bash
# Installs what the build, the tests and the tools need (Debian 12: cairo and
# the Liberation fonts draw the panels' artwork at build time, XCB is the
# editor's window, a virtual X server runs the window tests), with the
# German locale that the tests write preset banks under, and the Windows
# cross compilers with Debian's TinyXML and libsndfile sources, which the
# Windows builds compile for each width (no MinGW build of either is
# packaged). Runs as root, or as
# a user who may use sudo: it then runs itself again through sudo. Safe to
# run again; it asks nothing.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -v; then
    echo "tools/setup.sh: not root, installing through sudo" >&2
    exec sudo bash "$0" "$@"
  fi
  echo "tools/setup.sh: installing packages needs root: run it as root (su -c 'bash tools/setup.sh')" \
       "or as a user allowed to use sudo" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# apt-get source needs a source entry for Debian 12's main archive.
if ! grep -Rqs -e '^deb-src .*bookworm' -e '^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  cat > /etc/apt/sources.list.d/brv-debian-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi
# Wine runs the Windows builds, both widths: the 32-bit loader needs the i386
# architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update
apt-get install -y --no-install-recommends \
  wine wine64 wine32:i386 \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libtinyxml-dev libsndfile1-dev \
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 dpkg-dev \
  libcairo2-dev fonts-liberation2 libstb-dev \
  libxcb1-dev xvfb xauth \
  python3 locales

# A locale with a decimal comma, as GUI hosts set one: the bank tests write
# under it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  if grep -q '^[# ]*de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    sed -i 's/^[# ]*\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  else
    echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  fi
  locale-gen
fi

# Sources of what the Windows builds compile for each width, with Debian's
# patches applied, outside the work tree: TinyXML (the preset bank) and
# libsndfile (the command-line host). CMake finds them in /opt/brv-<name>-src.
for source in tinyxml:tinyxml.cpp libsndfile:src/sndfile.c; do
  name=${source%%:*} file=${source#*:}
  dir=/opt/brv-${name#lib}-src
  if ! ls "$dir"/"$name"-*/"$file" >/dev/null 2>&1; then
    mkdir -p "$dir"
    (cd "$dir" && apt-get source "$name")
  fi
done
