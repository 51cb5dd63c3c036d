#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what users and desktops get from it: the
# installed files, the desktop entry and the file managers' menus on folders, the AppStream data,
# the manual pages, the icons, both programs' command lines (with no display, so that any window
# would fail them), the autorun template, and that the tree works from wherever it is moved to.
#   check-install.sh BUILD PREFIX SOURCE APP_ID VERSION SANITIZED
# The Xvfb test then starts the installed browser from PREFIX.
set -euo pipefail
build=$1 prefix=$2 source=$3 app_id=$4 version=$5 sanitized=$6

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

# --- the installed files
expected=$(sort <<EOF
bin/catalogue-browser
bin/catalogue-check
share/applications/$app_id.desktop
share/catalogue-browser/autorun.sh
share/doc/catalogue-browser/changelog.gz
share/doc/catalogue-browser/copyright
share/file-manager/actions/$app_id.desktop
share/icons/hicolor/128x128/apps/$app_id.png
share/icons/hicolor/256x256/apps/$app_id.png
share/icons/hicolor/48x48/apps/$app_id.png
share/icons/hicolor/64x64/apps/$app_id.png
share/icons/hicolor/scalable/apps/$app_id.svg
share/kio/servicemenus/$app_id.desktop
share/man/man1/catalogue-browser.1.gz
share/man/man1/catalogue-check.1.gz
share/metainfo/$app_id.metainfo.xml
share/nemo/actions/$app_id.nemo_action
EOF
)
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] ||
    fail "installed files differ: $(diff <(echo "$expected") <(echo "$installed") | grep '^[<>]')"
for program in bin/catalogue-browser bin/catalogue-check share/catalogue-browser/autorun.sh; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done

# --- desktop entry, file managers' menus, AppStream data, manual pages, icons
desktop="$prefix/share/applications/$app_id.desktop"
service_menu="$prefix/share/kio/servicemenus/$app_id.desktop"
for entry in "$desktop" "$service_menu"; do
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate ${entry#"$prefix"/}"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
done
for key in 'Exec=catalogue-browser --choose %f' "Icon=$app_id" \
    'Name[ru]=' 'GenericName=' 'GenericName[ru]='; do
    grep -qF -- "$key" "$desktop" || fail "desktop entry lacks $key"
done
# A MIME type would let the browser become some type's default handler, folders' included.
! grep -q '^MimeType=' "$desktop" || fail "the desktop entry claims a MIME type"
# Dolphin takes a service menu outside the system's folders only when it is executable.
[ -x "$service_menu" ] || fail "the service menu is not executable"
# The metainfo file with what it points to in the tree (the desktop entry).
out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"
! grep -qE '^ *[EW]:' <<<"$out" || fail "appstreamcli validate-tree: $out"
for page in catalogue-browser catalogue-check; do
    file="$prefix/share/man/man1/$page.1.gz"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >"$work/$page.txt") ||
        fail "man $page failed"
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
    for text in NAME SYNOPSIS DESCRIPTION OPTIONS '--version' 'SEE ALSO'; do
        grep -qF -- "$text" "$work/$page.txt" || fail "man page $page lacks $text"
    done
done
grep -qF -- '--choose' "$work/catalogue-browser.txt" || fail "man page lacks --choose"
grep -qF 'autorun.sh' "$work/catalogue-check.txt" || fail "catalogue-check's page lacks autorun"
for size in 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    # The PNG header's width and height, 4 bytes each, big-endian, from byte 16.
    read -r -a wh < <(od -An -tu1 -j16 -N8 "$icon")
    w=$(((wh[0] << 24) + (wh[1] << 16) + (wh[2] << 8) + wh[3]))
    h=$(((wh[4] << 24) + (wh[5] << 16) + (wh[6] << 8) + wh[7]))
    [ "$w $h" = "$size $size" ] || fail "icon $size is $w x $h"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" || fail "icon.svg is no SVG"

# --- nothing of the build machine baked in (instrumented builds keep source paths for reports)
if [ "$sanitized" != ON ]; then
    for program in catalogue-browser catalogue-check; do
        strip -o "$work/$program.stripped" "$prefix/bin/$program"
        ! grep -qF -- "$source" "$work/$program.stripped" || fail "$program holds $source"
    done
fi
! grep -rqF --exclude-dir=bin -- "$source" "$prefix" || fail "an installed text holds $source"

# --- the command lines, with no display: a window would fail them
run() { # run NAME PROGRAM ARGS...: stdout, stderr and status to $work/NAME.{out,err,status}
    local name=$1
    shift
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@" \
        >"$work/$name.out" 2>"$work/$name.err" || status=$?
    echo "$status" >"$work/$name.status"
}
expect() { # expect NAME STATUS STDOUT-LINES STDERR-LINES
    local name=$1 status lines
    status=$(cat "$work/$name.status")
    [ "$status" = "$2" ] || fail "$name: status $status, not $2 ($(cat "$work/$name.err"))"
    lines=$(wc -l <"$work/$name.out")
    [ "$lines" = "$3" ] || [ "$3" = any ] || fail "$name: $lines lines on stdout, not $3"
    lines=$(wc -l <"$work/$name.err")
    [ "$lines" = "$4" ] || fail "$name: $lines lines on stderr, not $4: $(cat "$work/$name.err")"
}
browser="$prefix/bin/catalogue-browser"
check="$prefix/bin/catalogue-check"
mkdir "$work/Мой диск" && touch "$work/a file"

run browser-help "$browser" --help
expect browser-help 0 any 0
[ "$(head -n1 "$work/browser-help.out")" = "Usage: catalogue-browser [options] [COLLECTION]" ] ||
    fail "browser --help: $(head -n1 "$work/browser-help.out")"
run browser-version "$browser" --version
expect browser-version 0 1 0
[ "$(cat "$work/browser-version.out")" = "catalogue-browser $version" ] || fail "browser --version"
run browser-missing "$browser" "$work/Мой диск/нет такой"
expect browser-missing 2 0 1
[ "$(cat "$work/browser-missing.err")" = "catalogue-browser: No such folder: $work/Мой диск/нет такой" ] ||
    fail "browser, missing folder: $(cat "$work/browser-missing.err")"
run browser-file "$browser" "$work/a file"
expect browser-file 2 0 1
grep -qF "Not an ISO 9660 disc image: $work/a file" "$work/browser-file.err" || fail "browser, a file"
run browser-option "$browser" --bogus "$work/Мой диск"
expect browser-option 2 0 1
run check-help "$check" --help
expect check-help 0 any 0
[ "$(head -n1 "$work/check-help.out")" = "Usage: catalogue-check [options] [COLLECTION]" ] ||
    fail "catalogue-check --help"
run check-version "$check" --version
expect check-version 0 1 0
[ "$(cat "$work/check-version.out")" = "catalogue-check $version" ] || fail "check --version"

# --- the autorun template: starts the browser on the medium's root, quoted, and nothing else
medium="$work/media/Диск с коллекцией"
mkdir -p "$medium/DB" "$work/stand-in"
cat >"$work/stand-in/catalogue-browser" <<'EOF'
#!/bin/sh
for arg in "$@"; do printf '[%s]\n' "$arg"; done > "$(dirname "$0")/arguments"
EOF
chmod +x "$work/stand-in/catalogue-browser"
run check-none "$check" "$medium"
grep -qF "Autorun: none." "$work/check-none.out" || fail "catalogue-check: no autorun hint"
grep -qF "$prefix/share/catalogue-browser/autorun.sh" "$work/check-none.out" ||
    fail "catalogue-check does not name the installed template"
cp "$prefix/share/catalogue-browser/autorun.sh" "$medium/"
before=$(cd "$medium" && find . | sort)
(cd / && PATH="$work/stand-in:$PATH" "$medium/autorun.sh")
[ "$(cat "$work/stand-in/arguments")" = "$(printf '[--]\n[%s]' "$medium")" ] ||
    fail "autorun.sh passed $(cat "$work/stand-in/arguments")"
(cd "$medium" && PATH="$work/stand-in:$PATH" sh autorun.sh)
[ "$(cat "$work/stand-in/arguments")" = "$(printf '[--]\n[.]')" ] ||
    fail "autorun.sh run in place passed $(cat "$work/stand-in/arguments")"
[ "$(cd "$medium" && find . | sort)" = "$before" ] || fail "autorun.sh wrote to the medium"
run check-autorun "$check" --json "$medium"
grep -qF '"autorun": "autorun.sh"' "$work/check-autorun.out" || fail "catalogue-check --json"
run autorun-help "$medium/autorun.sh" --help
expect autorun-help 0 any 0
run autorun-option "$medium/autorun.sh" --bogus
expect autorun-option 2 0 1

# Where the browser is not installed the template says so: in a desktop notification (a stand-in
# notify-send here) and on standard error, in the user's language; with nothing to show a
# notification or a dialog, on standard error alone.
mkdir "$work/notifier" "$work/nothing"
cat >"$work/notifier/notify-send" <<'EOF'
#!/bin/sh
for arg in "$@"; do printf '[%s]\n' "$arg"; done > "${0%/*}/notified"
EOF
chmod +x "$work/notifier/notify-send"
not_installed() { # not_installed NAME PATH LANG: runs the template from / with only PATH
    local status=0
    (cd / && env -i PATH="$2" LANG="$3" "$medium/autorun.sh") \
        >"$work/$1.out" 2>"$work/$1.err" || status=$?
    echo "$status" >"$work/$1.status"
}
not_installed autorun-notified "$work/notifier" C.UTF-8
expect autorun-notified 127 0 1
grep -qF 'Catalogue Browser (catalogue-browser), which is not installed' "$work/autorun-notified.err" ||
    fail "autorun.sh, not installed: $(cat "$work/autorun-notified.err")"
grep -qxF '[Catalogue Browser]' "$work/notifier/notified" &&
    grep -qF 'which is not installed on this computer.]' "$work/notifier/notified" ||
    fail "autorun.sh notified $(cat "$work/notifier/notified" 2>&1)"
not_installed autorun-alone "$work/nothing" ru_RU.UTF-8
expect autorun-alone 127 0 1
grep -qF 'на этом компьютере не установлен' "$work/autorun-alone.err" ||
    fail "autorun.sh in Russian: $(cat "$work/autorun-alone.err")"

# --- the tree works where it is moved to
cp -a "$prefix" "$work/moved"
rm "$medium/autorun.sh"
run moved "$work/moved/bin/catalogue-check" "$medium"
grep -qF "$work/moved/share/catalogue-browser/autorun.sh" "$work/moved.out" ||
    fail "a moved tree's catalogue-check does not find its template"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "installed tree checked"
