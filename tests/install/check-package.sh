#!/usr/bin/env bash
# Makes the Debian package of the build into a scratch folder and checks it: lintian finds no
# error and no warning, it depends on the font the window is drawn for, and its files are plain
# data where data is wanted (the service menu, executable only in a user's own install).
#   check-package.sh BUILD APP_ID
set -euo pipefail
build=$1 app_id=$2

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2 && exit 1; }
package=$(ls "$work"/*.deb)

# (lintian also says on standard error that it runs as root, CI's user.)
lintian --fail-on error,warning "$package" >"$work/lintian.out" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.out")"

depends=$(dpkg-deb --field "$package" Depends)
[[ ", $depends," == *", fonts-liberation2,"* ]] || fail "Depends lacks fonts-liberation2: $depends"

listing=$(dpkg-deb --contents "$package")
grep -qE "^-rw-r--r-- .* \./usr/share/kio/servicemenus/$app_id\.desktop$" <<<"$listing" ||
    fail "the service menu is not a plain file: $(grep servicemenus <<<"$listing")"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "package checked"
