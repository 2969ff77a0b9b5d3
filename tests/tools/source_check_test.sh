#!/usr/bin/env bash
# Runs scripts/source-check over a small tree made here: every banned form must be reported with
# its file and line, and look-alikes must pass. The banned forms are assembled at run time so that
# no source file of the project contains them.
set -u
src=${1:?usage: source_check_test.sh SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/engine/x" "$tmp/platform/y" "$tmp/game"

W=w; W+=char_t; Q='"'
{
  echo "$W a;"                             # 1
  echo "auto s = L${Q}x${Q};"              # 2
  echo "auto c = L'x';"                    # 3
  echo "n = wcs""len(p);"                  # 4
  echo "wmem""cpy(a, b, 1);"               # 5
  echo "sw""printf(b, 1, f);"              # 6
  echo "int r = ra""nd();"                 # 7
  echo "s""rand(1);"                       # 8
  echo "x = ::ra""nd();"                   # 9
  echo "x = std::ra""nd();"                # 10
} >"$tmp/engine/x/bad.cpp"
{
  echo "auto a = URL${Q}x${Q};"
  echo "int operand(int);"
  echo "int v = RandomValue();"
  echo "auto u = u${Q}x${Q};"
  echo "int myrand_x = 0;"
} >"$tmp/platform/y/good.h"

out=$("$src/scripts/source-check" --no-format "$tmp")
rc=$?
fail=0
if [[ $rc -eq 0 ]]; then echo "FAIL: source-check passed a tree with banned forms"; fail=1; fi
for line in 1 2 3 4 5 6 7 8 9 10; do
  if ! grep -q "^engine/x/bad.cpp:$line:" <<<"$out"; then echo "FAIL: line $line not reported"; fail=1; fi
done
if grep -q "good.h" <<<"$out"; then echo "FAIL: a look-alike was reported:"; grep good.h <<<"$out"; fail=1; fi

rm "$tmp/engine/x/bad.cpp"
if ! "$src/scripts/source-check" --no-format "$tmp" >/dev/null; then echo "FAIL: clean tree rejected"; fail=1; fi

if [[ $fail -eq 0 ]]; then echo "source-check fixture: all cases behave"; fi
exit $fail
