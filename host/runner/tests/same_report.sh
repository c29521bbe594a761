#!/bin/sh
# The default flight over the panels named, run twice by gaugebench: with the
# native builds of the modules, and with the shipped .gau files through the
# gauge runner under Wine. The two reports must be the same, file for file
# and byte for byte: every snapshot and gauge strip, the key events, the
# sounds and the page. (Without the videos, which are drawn the way the
# snapshots are and would make the run a minute long.)
#
#   same_report.sh GAUGEBENCH SHIPPED_GAUGE_DIR WORK_DIR PANEL.cfg...
set -eu
gaugebench=$1
shipped=$2
work=$3
shift 3
# Each panel becomes --panel PANEL.cfg.
for panel in "$@"; do
    set -- "$@" --panel "$panel"
    shift
done
# The work folder is this test's own: each run starts from an empty one.
rm -rf "$work"
mkdir -p "$work"
# The two runs are apart from each other: side by side.
"$gaugebench" run --video-fps 0 "$@" --out "$work/native" >/dev/null &
native=$!
status=0
"$gaugebench" run --video-fps 0 --modules "$shipped" "$@" --out "$work/shipped" >/dev/null || status=$?
wait "$native" || status=$?
[ "$status" -eq 0 ] || exit "$status"
if diff -rq "$work/native" "$work/shipped"; then
    echo "the reports of the native and the shipped modules are the same"
    exit 0
fi
# The key events, line by line, where they part.
(cd "$work/native" && find . -name '*.jsonl') | while read -r log; do
    if ! cmp -s "$work/native/$log" "$work/shipped/$log"; then
        echo "$log (native <, shipped >):"
        diff "$work/native/$log" "$work/shipped/$log" | head -n 10 || true
    fi
done
exit 1
