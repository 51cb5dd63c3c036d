#!/usr/bin/env bash
# Installs what is missing, builds, makes the sample collection and starts the browser in it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
[ -f build/sample-collection/DB/Menu.mob ] || build/make-sample-collection build/sample-collection
exec build/catalogue-browser build/sample-collection
