#!/usr/bin/env bash
# Runs a Windows console program under Wine as a Russian Windows user: user locale 0x419, ANSI
# code page 1251. Its standard output goes to OUTPUT, which is replaced only when it succeeds.
#   wine-run.sh OUTPUT PROGRAM.exe [ARGUMENT...]
# The Wine prefix is a private one (WINEPREFIX, default ~/.cache/catalogue-browser/wine); its
# first start takes a while.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "Usage: $0 OUTPUT PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
output=$1
shift

cache=${XDG_CACHE_HOME:-$HOME/.cache}/catalogue-browser
export WINEPREFIX=${WINEPREFIX:-$cache/wine}

# Wine takes the user's locale from the C library's, which needs ru_RU.UTF-8 compiled; where the
# system lacks it, it is compiled once into a folder of our own.
if ! locale -a 2>/dev/null | grep -qiE '^ru_RU\.utf-?8$'; then
    export LOCPATH=$cache/locale
    if [ ! -d "$LOCPATH/ru_RU.UTF-8" ]; then
        mkdir -p "$LOCPATH"
        localedef -i ru_RU -f UTF-8 "$LOCPATH/ru_RU.UTF-8"
    fi
fi

mkdir -p "$WINEPREFIX"
# Through env: the shell itself need not know the locale.
env -u LC_ALL -u LC_COLLATE -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE \
    LANG=ru_RU.UTF-8 WINEDEBUG=-all DISPLAY= wine "$@" >"$output.part"
mv "$output.part" "$output"
