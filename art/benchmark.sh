#!/usr/bin/env bash
# Times a clean build of all artwork: configuring a fresh tree, compiling
# the generator and drawing every module's resources (as the build does,
# the six modules side by side). A benchmark, not a test: the target is
# well under a minute.
#
#   art/benchmark.sh [SCRATCH_DIR]     (default: a temporary directory)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="${1:-$(mktemp -d)}"
rm -rf "$scratch/tree"
start=$(date +%s.%N)
cmake -S "$root" -B "$scratch/tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$scratch/tree" -j"$(nproc)" --target gauge_art >/dev/null
built=$(date +%s.%N)
for list in "$root"/modules/*/resources.list; do
  module="$(basename "$(dirname "$list")")"
  "$scratch/tree/art/gauge_art" "$module" "$list" "$scratch/out/$module" &
done
wait
done_at=$(date +%s.%N)
printf 'generator built in %.1f s, artwork drawn in %.1f s, clean build of all artwork %.1f s\n' \
  "$(echo "$built - $start" | bc)" "$(echo "$done_at - $built" | bc)" "$(echo "$done_at - $start" | bc)"
