#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it may not use: data knows only itself; the book only
# data; ui only data; shell the book and ui; the screens (screens/holdings, income, reports) shell and below; app
# everything; cli (the commands, beside app) only data and the book.
# Tests and benchmarks are held to the layer they test (tests/holdings as the screens, tests/app as app; the
# walks of tests/walk drive the app and the commands both, tests/entries the forms and the import); a
# test helper in tests/support counts as what it includes. SQLite itself (its header, codes and calls) is
# named only in src/data.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
  case "$1" in
    data) echo "data" ;;
    book) echo "data book" ;;
    ui) echo "data ui" ;;
    shell) echo "data book ui shell" ;;
    screens) echo "data book ui shell screens" ;;
    holdings | income | reports) echo "data book ui shell screens holdings income reports" ;;  # their tests
    app) echo "data book ui shell screens app" ;;
    cli) echo "data book cli" ;;
    walk) echo "data book ui shell screens app cli walk" ;;
    entries) echo "data book ui shell screens holdings cli" ;;  # the same entries through a form and the import
    bench) echo "data book ui shell screens bench" ;;
    *) echo "" ;;
  esac
}

status=0
check() {  # file, layer[, the file that included it]
  local ok
  ok=" $(allowed "$2") "
  while IFS= read -r inc; do
    local top=${inc%%/*}
    [ "$top" = "$inc" ] && continue  # a header beside the file
    if [ "$top" = support ]; then
      check "tests/$inc" "$2" "${3:-$1}"
      continue
    fi
    case "$ok" in
      *" $top "*) ;;
      *)
        echo "layers: ${3:+$3 through }$1 ($2) includes $inc"
        status=1
        ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$1")
}

while IFS= read -r f; do
  check "$f" "$(echo "$f" | cut -d/ -f2)"
done < <(find src -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) | sort)
while IFS= read -r f; do
  check "$f" "$(echo "$f" | cut -d/ -f2)"
done < <(find tests -mindepth 2 -not -path 'tests/support/*' \( -name '*.cpp' -o -name '*.h' \) | sort)
while IFS= read -r f; do check "$f" bench; done < <(find bench \( -name '*.cpp' -o -name '*.h' \) | sort)

# SQLite stays inside data: no other layer of the program includes it or names its codes and calls.
while IFS= read -r hit; do
  echo "layers: SQLite outside src/data: $hit"
  status=1
done < <(grep -rnE '<sqlite3\.h>|\bSQLITE_[A-Z_]+|\bsqlite3_[a-z_]+' src --include='*.cpp' --include='*.h' |
  grep -v '^src/data/' || true)

[ $status = 0 ] && echo "layers: every include points down"
exit $status
