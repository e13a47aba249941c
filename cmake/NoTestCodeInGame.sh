#!/usr/bin/env bash
# NoTestCodeInGame.sh GAME LIBRARY...
# Fails when the game executable defines a function or variable that one of the libraries only
# the tests and the benchmarks link defines (or when a file cannot be read). Only the libraries'
# strong definitions count: inline functions and template instances are weak and shared with the
# game by nature.
set -euo pipefail
game=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
nm --defined-only "$game" | awk 'NF == 3 { print $3 }' | sort -u >"$dir/game"
for library in "$@"; do
  nm -g --defined-only "$library" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }'
done | sort -u >"$dir/tests"
if [ ! -s "$dir/game" ] || [ ! -s "$dir/tests" ]; then
  echo "no definitions read from $game or $*" >&2
  exit 1
fi
found=$(comm -12 "$dir/game" "$dir/tests" | c++filt)
if [ -n "$found" ]; then
  echo "$game holds code of the tests' libraries:" >&2
  sed 's/^/  /' <<<"$found" >&2
  exit 1
fi
echo "none of the $(wc -l <"$dir/tests") definitions of the tests' libraries is in $game"
