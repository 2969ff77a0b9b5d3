#!/usr/bin/env bash
# Runs scripts/fuzz over a build made here, whose fuzz programs behave as libFuzzer's programs can:
# one ends cleanly, one never ends (its own limits failed), one leaves an empty timeout input and
# then never ends (its timeout handler stuck while writing it), one leaves an empty timeout input
# and ends, one times out only under load (its input runs in time alone), one times out on its
# input alone, one finishes its work but never exits, two time out on the empty input itself
# (once under load, once alone too), and two time out under load and then, run alone on the
# input, never exit: one after its "Executed" line, one before it. The script must end within its
# time and margins, and say each for what it is: a killed run as killed, an unfinished dump as
# unknown, never as load, a run whose work was done as ended (alone too), and the empty input as
# any input.
set -u
src=${1:?usage: fuzz_script_test.sh SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build=$tmp/build
mkdir -p "$build/tests/fuzz"

# The part every planted program shares: the seeds, the arguments, and a single input run (the
# judging of a timeout) that ends in time unless the program says otherwise.
prelude='
if [[ -n "${ZARVO_FUZZ_WRITE_SEEDS:-}" ]]; then echo seed >"$ZARVO_FUZZ_WRITE_SEEDS/seed"; exit 0; fi
prefix="" campaign=0 input=""
for a in "$@"; do
  case $a in
    -artifact_prefix=*) prefix=${a#*=} ;;
    -max_total_time=*) campaign=1 ;;
    -*) ;;
    *) input=$a ;;
  esac
done
artifact=${prefix}timeout-$(date +%s%N)
empty_input=${prefix}timeout-da39a3ee5e6b4b0d3255bfef95601890afd80709
'
# name|what the campaign run does|what a run of one input alone does
programs=(
  "clean|echo 'stat::number_of_executed_units: 5' >&2; exit 0|exit 0"
  "hang|exec sleep 600|exit 0"
  "stuckdump|: >\"\$artifact\"; exec sleep 600|exit 0"
  "empty|sleep 0.3; : >\"\$artifact\"; exit 70|exit 0"
  "load|sleep 0.3; echo input >\"\$artifact\"; exit 70|exit 0"
  "slow|echo input >\"\$artifact\"; exit 70|exit 70"
  "slowexit|printf 'Done 7 runs in 2 second(s)\\nstat::number_of_executed_units: 7\\n' >&2; exec sleep 600|exit 0"
  "emptyload|sleep 0.3; : >\"\$empty_input\"; exit 70|exit 0"
  "emptyslow|: >\"\$empty_input\"; exit 70|exit 70"
  "slowalone|echo input >\"\$artifact\"; exit 70|printf 'Running: %s\\nExecuted %s in 5 ms\\n' \"\$input\" \"\$input\" >&2; exec sleep 600"
  "hangalone|echo input >\"\$artifact\"; exit 70|printf 'Running: %s\\n' \"\$input\" >&2; exec sleep 600"
)
: >"$build/tests/fuzz/fuzz_targets.txt"
for row in "${programs[@]}"; do
  IFS='|' read -r name campaign alone <<<"$row"
  echo "$name" >>"$build/tests/fuzz/fuzz_targets.txt"
  printf '#!/usr/bin/env bash\n%s\nif [[ $campaign -eq 1 ]]; then %s; fi\n%s\n' "$prelude" "$campaign" "$alone" \
    >"$build/tests/fuzz/fuzz_$name"
  chmod +x "$build/tests/fuzz/fuzz_$name"
done

# Two seconds each, all at once: the hanging ones end at the margin (10 s past their time). The
# bound here is generous; the script without its outer limit never ends.
seconds=2
started=$SECONDS
out=$(ZARVO_RUN_BUILT=1 ZARVO_BUILD_DIR="$build" ZARVO_FUZZ_PARALLEL=${#programs[@]} \
  timeout -s KILL 150 "$src/scripts/fuzz" "$seconds" 2>&1)
rc=$?
took=$((SECONDS - started))
fail=0
if [[ $rc -eq 137 ]]; then
  echo "FAIL: scripts/fuzz did not end within 150 s"
  fail=1
elif [[ $rc -eq 0 ]]; then
  echo "FAIL: scripts/fuzz passed a campaign with a fault, a killed run and empty inputs"
  fail=1
fi

summary() { cat "$build/findings/$1.summary" 2>/dev/null; }
# target|a line the output must hold|a summary field it must hold|a text no line of it may hold
expected=(
  "clean|fuzz: clean executions=5|unknown=0 killed=0 status=0|run again"
  "hang|fuzz: hang was killed: it had not ended 12s after its start|killed=1|found a fault"
  "stuckdump|is empty (its dump never finished): unknown: run again|unknown=1 killed=1|the machine's load"
  "stuckdump|fuzz: stuckdump: unknown: run again|load=0|found a fault"
  "empty|is empty (its dump never finished): unknown: run again|killed=0|the machine's load"
  "empty|fuzz: empty: unknown: run again|load=0|found a fault"
  "load|runs within 1 s alone: the machine's load, not a fault|unknown=0 killed=0 status=0|run again"
  "slow|does not run cleanly within 1 s alone: a fault|killed=0|run again"
  "slow|fuzz: slow found a fault|timeout=1|the machine's load"
  "slowexit|fuzz: slowexit was slow to exit: its work was done|slow_exit=1 unknown=0 killed=0 status=0|run again"
  "slowexit|fuzz: slowexit executions=7|timeout=0|found a fault"
  "emptyload|runs within 1 s alone: the machine's load, not a fault|unknown=0 killed=0|run again"
  "emptyload|fuzz: emptyload executions=|load=1|found a fault"
  "emptyslow|does not run cleanly within 1 s alone: a fault|unknown=0 killed=0|run again"
  "emptyslow|fuzz: emptyslow found a fault|timeout=1|is empty"
  "slowalone|was slow to exit alone: its run was done|slow_exit=1 unknown=0 killed=0 status=0|found a fault"
  "slowalone|runs within 1 s alone: the machine's load, not a fault|load=1|does not run cleanly"
  "hangalone|does not run cleanly within 1 s alone: a fault|slow_exit=0 unknown=0 killed=0|slow to exit"
  "hangalone|fuzz: hangalone found a fault|timeout=1|the machine's load"
)
for row in "${expected[@]}"; do
  IFS='|' read -r name line field never <<<"$row"
  mine=$(grep -E "^fuzz: ${name}[: ]" <<<"$out")
  if ! grep -qF -- "$line" <<<"$mine"; then echo "FAIL: $name: no line \"$line\""; fail=1; fi
  if ! grep -qF -- "$field" <<<"$(summary "$name")"; then
    echo "FAIL: $name: the summary lacks \"$field\": $(summary "$name")"
    fail=1
  fi
  if grep -qF -- "$never" <<<"$mine"; then echo "FAIL: $name: a line says \"$never\""; fail=1; fi
done
if [[ -n "$(ls -A "$build/findings/empty/load" 2>/dev/null)" ]]; then
  echo "FAIL: an empty input was put among the load"
  fail=1
fi

if [[ $fail -ne 0 ]]; then
  echo "scripts/fuzz said ($rc, ${took}s):"
  echo "$out"
else
  echo "fuzz script fixture: all programs reported for what they are, in ${took}s"
fi
exit $fail
