#!/usr/bin/env bash
# Runs a Windows console program under Wine as a Windows user of LOCALE (a C library locale name
# without codeset: ru_RU, uk_UA, sr_RS@cyrillic, ...), whose ANSI code page is then 1251. Its
# standard output goes to OUTPUT, which is replaced only when it succeeds.
#   wine-run.sh LOCALE OUTPUT PROGRAM.exe [ARGUMENT...]
# The Wine prefix is a private one (WINEPREFIX, default ~/.cache/catalogue-browser/wine); its
# first start takes a while.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "Usage: $0 LOCALE OUTPUT PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
language=${1%%@*}
modifier=${1#"$language"}
output=$2
shift 2
name=$language.UTF-8$modifier

cache=${XDG_CACHE_HOME:-$HOME/.cache}/catalogue-browser
export WINEPREFIX=${WINEPREFIX:-$cache/wine}

# Wine takes the user's locale from the C library's, which needs the locale compiled; where the
# system lacks it, it is compiled once into a folder of our own.
if ! locale -a 2>/dev/null | grep -qixF "$language.utf8$modifier"; then
    export LOCPATH=$cache/locale
    if [ ! -d "$LOCPATH/$name" ]; then
        mkdir -p "$LOCPATH"
        localedef -i "$language" -f UTF-8 "$LOCPATH/$name"
    fi
fi

mkdir -p "$WINEPREFIX"
# Through env: the shell itself need not know the locale.
env -u LC_ALL -u LC_COLLATE -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE \
    LANG="$name" WINEDEBUG=-all DISPLAY= wine "$@" >"$output.part"
mv "$output.part" "$output"
