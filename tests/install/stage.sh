#!/usr/bin/env bash
# Installs the build afresh into PREFIX for the tests that read the installed files.
# usage: stage.sh CMAKE BUILD_DIR PREFIX
set -euo pipefail
cmake=$1 build=$2 prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
