#!/bin/sh
# Put this file at the root of a collection's disc or stick, beside DB and Data. Desktops that
# follow the freedesktop autostart standard offer to run it when the medium is mounted; it starts
# the installed Catalogue Browser on the medium's own root, and does nothing else.
case $0 in
*/*) root=${0%/*} ;;
*) root=. ;;
esac
exec catalogue-browser -- "$root"
