#!/usr/bin/env bash
# Keeps the floors of src/ in order: a folder includes only folders on its own
# floor or below, and the machine's window, GL, font, network and keyring
# headers stay in the few folders that own them. Upward includes that predate
# this check are listed in layer_debt.txt; a new one fails, and so does a
# listed one that is gone (take it off the list).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

# Floors from the ground up; folders on one floor may include each other.
declare -A floor=(
  [base]=0 [platform]=1 [runtime]=2
  [land]=3 [rail]=4 [stations]=5 [trains]=6 [passengers]=7 [finance]=8
  [persistence]=9 [game]=10
  [view2d]=11 [view3d]=11 [ui]=12 [exchange]=12
  [shell]=13 [app]=14 [server]=14
)
# Which folders may include which system headers.
declare -A system_ok=(
  [SDL2]="shell" [GL]="shell view2d view3d" [curl]="shell" [gtk]="shell"
  [libsecret]="shell" [ft2build.h]="view2d" [freetype]="view2d" [fontconfig]="view2d"
)

status=0
found="$(mktemp)"
trap 'rm -f "$found"' EXIT
for f in $(git ls-files 'src/*.cpp' 'src/*.h' 'src/*.inc'); do
  dir="${f#src/}"; dir="${dir%%/*}"
  own="${floor[$dir]:-}"
  if [ -z "$own" ]; then echo "$f: folder '$dir' has no floor in $0" >&2; status=1; continue; fi
  while IFS= read -r inc; do
    to="${inc%%/*}"
    [ -n "${floor[$to]:-}" ] || continue
    if [ "${floor[$to]}" -gt "$own" ]; then echo "$f -> $inc" >> "$found"; fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$f")
  while IFS= read -r sys; do
    top="${sys%%/*}"
    ok="${system_ok[$top]:-}"
    [ -n "$ok" ] || continue
    case " $ok " in *" $dir "*) ;; *) echo "$f includes <$sys>, which belongs in: $ok" >&2; status=1 ;; esac
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1/p' "$f")
done

sort -o "$found" "$found"
debt="$(dirname "$0")/layer_debt.txt"
new="$(comm -23 "$found" <(grep -v '^#' "$debt" | sort))"
gone="$(comm -13 "$found" <(grep -v '^#' "$debt" | sort))"
if [ -n "$new" ]; then
  echo "upward includes (a lower floor reaching a higher one):" >&2
  echo "$new" >&2
  status=1
fi
if [ -n "$gone" ]; then
  echo "no longer found, take them off $debt:" >&2
  echo "$gone" >&2
  status=1
fi
exit $status
