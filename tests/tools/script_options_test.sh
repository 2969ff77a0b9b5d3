#!/usr/bin/env bash
# Runs each script of scripts/ on -h/--help and on arguments it does not take: help prints the
# script's usage and exits 0, anything else ends it with exit 2 and a line saying why, and neither
# sets up packages nor configures or builds anything (scripts/test sets up first: it asks ctest,
# which the packages bring, for its options). The package and build tools are stand-ins here that
# note each call.
set -u
src=${1:?usage: script_options_test.sh SOURCE_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin"
calls=$tmp/calls
for tool in cmake ninja apt-get sudo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$calls" >"$tmp/bin/$tool"
done
printf '#!/usr/bin/env bash\necho "dpkg-query $*" >>"%s"\necho "install ok installed"\n' "$calls" \
  >"$tmp/bin/dpkg-query"
chmod +x "$tmp/bin"/*

# script; arguments; exit status; a line the output must hold; set up (1: the packages are checked)
rows=(
  "fuzz; --help; 0; usage: scripts/fuzz [SECONDS] [TARGET...]; 0"
  "fuzz; -h; 0; usage: scripts/fuzz [SECONDS] [TARGET...]; 0"
  "fuzz; 5 strings nosuch; 2; fuzz: nosuch is not a fuzz target (targets: strings tables; 0"
  "fuzz; 5 --seconds; 2; fuzz: --seconds is not an option; 0"
  "build; --help; 0; usage: scripts/build [release|test|fuzz] [TARGET...]; 0"
  "build; test -h; 0; usage: scripts/build [release|test|fuzz] [TARGET...]; 0"
  "build; test --jobs; 2; build: --jobs is not an option; 0"
  "run; --help; 0; usage: scripts/run; 0"
  "run; --fullscreen; 2; run: takes no argument; 0"
  "test; --help; 0; usage: scripts/test [CTEST ARGUMENT...]; 0"
  "test; -L tools --lable core; 2; test: --lable is not an option of ctest; 1"
  "source-check; --help; 0; usage: scripts/source-check [--no-format] [ROOT]; 0"
  "source-check; --no-format --fix; 2; source-check: --fix is not an option; 0"
  "setup; --help; 0; usage: scripts/setup; 0"
  "setup; --yes; 2; setup: takes no argument; 0"
  "public-fields; --help; 0; usage: scripts/public-fields [--list] [ROOT]; 0"
  "public-fields; --lst; 2; public-fields: --lst is not an option; 0"
  "public-fields; /nonexistent; 2; public-fields: /nonexistent holds no engine/; 0"
)
fail=0
for row in "${rows[@]}"; do
  IFS=';' read -r script args status line setup <<<"$row"
  status=${status# } line=${line# } setup=${setup# }
  : >"$calls"
  # shellcheck disable=SC2086 # the arguments are split as a shell would
  out=$(cd "$tmp" && PATH="$tmp/bin:$PATH" ZARVO_BUILD_DIR="$tmp/build" timeout 60 "$src/scripts/$script" $args 2>&1)
  rc=$?
  what="scripts/$script$args"
  wrong=()
  [[ $rc -eq $status ]] || wrong+=("exit $rc, not $status")
  grep -qF -- "$line" <<<"$out" || wrong+=("no line \"$line\"")
  built=$(grep -E '^(cmake|ninja|apt-get|sudo) ' "$calls" | cut -c1-60 | paste -sd';')
  [[ -z "$built" ]] || wrong+=("set up or built: $built")
  [[ $setup -eq 1 ]] || ! grep -q '^dpkg-query ' "$calls" || wrong+=("checked the packages")
  if [[ ${#wrong[@]} -gt 0 ]]; then
    fail=1
    echo "FAIL: $what: $(printf '%s; ' "${wrong[@]}")"
    echo "$out" | head -n 12 | sed 's/^/    /'
  fi
done
[[ $fail -ne 0 ]] || echo "script options: ${#rows[@]} runs answered as their usage says"
exit $fail
