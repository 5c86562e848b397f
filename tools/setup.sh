#!/usr/bin/env bash
# Installs what the build, the tests and the tools need (Debian 12). Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libtinyxml-dev libsndfile1-dev \
  g++-mingw-w64-x86-64
