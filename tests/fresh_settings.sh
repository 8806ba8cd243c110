#!/usr/bin/env bash
# Runs a test program with settings of its own that start empty at every run, so that no test
# reads or writes the user's settings and no run sees what an earlier one kept.
set -euo pipefail
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME"
exec "$@"
