#!/usr/bin/env bash
# Runs a Windows console program under Wine as a Windows user of LOCALE (a C library locale name
# without codeset: ru_RU, uk_UA, sr_RS@cyrillic, ...), whose ANSI code page is then 1251. Its
# standard output goes to OUTPUT, which is replaced only when it succeeds.
#   wine-run.sh LOCALE OUTPUT PROGRAM.exe [ARGUMENT...]
# The Wine prefix is a private one (WINEPREFIX, default ~/.cache/catalogue-browser/wine); its
# first start takes a while.
set -euo pipefail
usage="Usage: wine-run.sh LOCALE OUTPUT PROGRAM.exe [ARGUMENT...]
Runs PROGRAM.exe under Wine as a Windows user of the C locale LOCALE (ru_RU, uk_UA ...) and writes
its standard output to OUTPUT.

Options:
  -h, --help     Shows this help and ends.
  -v, --version  Shows the script's name and version and ends.
  --             Ends the options, for a LOCALE or OUTPUT whose name starts with \"-\"."
bad_usage() {
    echo "wine-run.sh: $1. See wine-run.sh --help." >&2
    exit 2
}
options_ended=false
case ${1:-} in
-h | --help) echo "$usage" && exit 0 ;;
-v | --version) echo "wine-run.sh $(sed -n 's/^project(.* VERSION \([^ ]*\).*/\1/p' \
    "$(dirname "$0")/../../CMakeLists.txt")" && exit 0 ;;
--) shift && options_ended=true ;;
-*) bad_usage "unknown option $1" ;;
esac
[ $# -ge 3 ] || bad_usage "LOCALE, OUTPUT and PROGRAM.exe are needed"
language=${1%%@*}
modifier=${1#"$language"}
output=$2
shift 2
name=$language.UTF-8$modifier
# PROGRAM.exe is no option; what follows it is the program's own.
case $1 in -*) $options_ended || bad_usage "unknown option $1" ;; esac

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
