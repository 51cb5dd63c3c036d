#!/bin/sh
# Put this file at the root of a collection's disc or stick, beside DB and Data. Desktops that
# follow the freedesktop autostart standard offer to run it when the medium is mounted; it starts
# the installed Catalogue Browser on the medium's own root, and does nothing else. Where the
# browser is not installed it says so where the user looks: a desktop notification, else a
# dialog, and standard error in any case.
case $1 in
-h | --help)
    echo "Usage: autorun.sh"
    echo "Starts catalogue-browser on the folder this script lies in (a disc's root), or says"
    echo "that catalogue-browser is not installed. Desktops run it when the disc is inserted."
    exit 0
    ;;
-v | --version)
    echo "autorun.sh (catalogue-browser's autorun template)"
    exit 0
    ;;
-*)
    echo "autorun.sh: unknown option $1. See autorun.sh --help." >&2
    exit 2
    ;;
esac

case $0 in
*/*) root=${0%/*} ;;
*) root=. ;;
esac
if command -v catalogue-browser >/dev/null 2>&1; then
    exec catalogue-browser -- "$root"
fi

title="Catalogue Browser"
message="The catalogue of this disc is browsed with Catalogue Browser (catalogue-browser), which is not installed on this computer."
case ${LC_ALL:-${LC_MESSAGES:-${LANG:-}}} in
ru*)
    title="Обозреватель каталога"
    message="Каталог этого диска открывается обозревателем каталога (catalogue-browser), а он на этом компьютере не установлен."
    ;;
esac
echo "autorun.sh: $message" >&2
if command -v notify-send >/dev/null 2>&1; then
    notify-send --icon=dialog-information "$title" "$message" && exit 127
fi
if command -v gdbus >/dev/null 2>&1; then
    # The texts are fixed and hold no quote, so each goes through as a quoted GVariant string.
    gdbus call --session --dest org.freedesktop.Notifications \
        --object-path /org/freedesktop/Notifications \
        --method org.freedesktop.Notifications.Notify \
        "'autorun.sh'" 0 "'dialog-information'" "'$title'" "'$message'" '[]' '{}' -1 \
        >/dev/null 2>&1 && exit 127
fi
if command -v zenity >/dev/null 2>&1; then
    zenity --info --title="$title" --text="$message" && exit 127
elif command -v kdialog >/dev/null 2>&1; then
    kdialog --title "$title" --msgbox "$message" && exit 127
elif command -v xmessage >/dev/null 2>&1; then
    xmessage -center "$message" && exit 127
fi
exit 127
