#!/usr/bin/env bash
# Runs a validator on a file; skipped (status 77) where the validator is not installed.
# usage: validate.sh VALIDATOR [ARGS...] FILE
set -uo pipefail
if ! command -v "$1" >/dev/null 2>&1; then
    echo "skipped: $1 is not installed (./setup installs it)"
    exit 77
fi
exec "$@"
