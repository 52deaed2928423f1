#!/bin/sh
# Removes the stored data of the application whose bundle identifier is the only argument.
set -eu
[ "$#" -eq 1 ] || { echo "usage: EraseConfiguration.sh <bundle identifier>" >&2; exit 2; }
case "$1" in
  ''|*/*|.*) echo "EraseConfiguration.sh: refusing identifier '$1'" >&2; exit 2 ;;
esac
config=${XDG_CONFIG_HOME:-$HOME/.config}
data=${XDG_DATA_HOME:-$HOME/.local/share}
cache=${XDG_CACHE_HOME:-$HOME/.cache}
rm -f -- "$config/$1.plist"
rm -rf -- "$data/$1" "$cache/$1"
exit 0
