#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# A test that hangs fails on its own after 15 minutes instead of holding up the whole run.
ctest --test-dir "$build_dir" --output-on-failure --timeout 900 -j"$(nproc)"
