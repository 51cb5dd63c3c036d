#!/usr/bin/env bash
# Every tool answers --help and --version, refuses an unknown option in one line with status 2,
# and never takes an option for a path: run in an empty folder, none of them leaves anything
# there (make-sample-collection once wrote a collection into a folder named "--help").
#   check-tools.sh VERSION NAME=PROGRAM...
set -euo pipefail
version=$1
shift

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/here"

for tool in "$@"; do
    name=${tool%%=*} program=${tool#*=}
    # ARGUMENTS | status | what stdout must be (a first line that starts so, or all of it)
    while IFS='|' read -r arguments status want; do
        read -r -a args <<<"$arguments"
        code=0
        (cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY "$program" "${args[@]}") \
            >"$work/out" 2>"$work/err" || code=$?
        what="$name $arguments"
        [ "$code" = "$status" ] || fail "$what: status $code, not $status ($(cat "$work/err"))"
        case $want in
        usage) [[ "$(head -n1 "$work/out")" == Usage:* ]] || fail "$what: no usage" ;;
        version) [ "$(cat "$work/out")" = "$name $version" ] || fail "$what: $(cat "$work/out")" ;;
        none) [ ! -s "$work/out" ] || fail "$what wrote to standard output" ;;
        esac
        if [ "$status" = 2 ]; then
            [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: not one line: $(cat "$work/err")"
        else
            [ ! -s "$work/err" ] || fail "$what wrote to standard error: $(cat "$work/err")"
        fi
        [ -z "$(ls -A "$work/here")" ] || fail "$what left $(ls -A "$work/here")"
        rm -rf "$work/here" && mkdir "$work/here"
    done <<'CASES'
--help|0|usage
-h|0|usage
--version|0|version
-v|0|version
--bogus|2|none
--bogus folder|2|none
folder --bogus|2|none
-x|2|none
CASES
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "$# tools checked"
