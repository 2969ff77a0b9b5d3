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

# The include rules, each planted once in a tree of its own beside includes that are allowed.
mkdir -p "$tmp/engine/core" "$tmp/engine/render" "$tmp/engine/scene" "$tmp/platform/gfx" \
  "$tmp/platform/files" "$tmp/platform/win" "$tmp/game/host" "$tmp/game/screens" "$tmp/game/profiles"
{
  echo '#include "engine/core/ref_counter.h"'
  echo '#include "platform/files/paths.h"'
  echo '#include <vector>'
} >"$tmp/engine/scene/allowed.cpp"
{
  echo '#include <SDL2/SDL.h>'
  echo '#include <epoxy/gl.h>'
  echo '#include "platform/files/paths.h"'
} >"$tmp/platform/gfx/allowed.cpp"
{
  echo '#include "platform/files/path_resolve.h"'
  echo '#include <sys/inotify.h>'
} >"$tmp/platform/files/allowed.cpp"
{
  echo '#include <SDL2/SDL.h>'
  echo '#include "platform/files/files.h"'
} >"$tmp/platform/win/allowed.cpp"
{
  echo '#include "game/screens/game_screens_api.h"'
  echo '#include "game/profiles/user_profile.h"'
  echo 'class CTestScript {'
  echo '    CMainLogic* m_pHost = nullptr;'
  echo '};'
  echo 'CMainLogic* MakeHost();'
  echo 'bool Drive(CMainLogic& host);'
  echo 'void Stamp(IGameHost* host);'
  echo 'class CRunner {'
  echo '    std::unique_ptr<CMainLogic> m_pLogic;'
  echo '    static CMainLogic* Make();'
  echo '};'
  echo 'int Run() {'
  echo '    std::unique_ptr<CMainLogic> logic = Make();'
  echo '    IGameHost* host = logic.get();'
  echo '}'
  echo 'std::unique_ptr<CMainLogic> MakeLogic();'
  echo 'IGameHost* Pick(IGameHost* a, IGameHost* b);'
  echo 'auto Find(int id) -> IGameHost*;'
  echo 'int g_arr[2];'
  echo 'std::optional<std::reference_wrapper<CProfile>> g_profile;'
  echo 'namespace { int g_count = 0; }'
  echo 'auto* g_font = LoadFont();'
  echo 'const auto& g_names = Names();'
  echo 'CMainLogicState g_state;'
  echo 'IGameHostList g_hosts{};'
  echo 'CMainLogic MakeValue();'
  echo 'static CMainLogic& Instance();'
} >"$tmp/game/host/allowed.cpp"
# The window procedure's host pointer is the one global of its kind.
echo 'extern IGameHost* g_pGameHost;' >"$tmp/game/host/main_window.h"
echo 'IGameHost* g_pGameHost = nullptr;' >"$tmp/game/host/main_window.cpp"
{
  echo '#include "game/profiles/profile_list.h"'
  echo '#include "engine/gui/gui_wnd.h"'
  echo 'int32_t Show(IScreenHost* host);'
} >"$tmp/game/screens/allowed.h"
# Inside a folder: a source includes its own header, and includes go one way (allowed, then
# allowed_low).
{
  echo '#include "game/profiles/allowed.h"'
  echo '#include "game/profiles/allowed_low.h"'
  echo '#include "engine/core/ref_counter.h"'
} >"$tmp/game/profiles/allowed.cpp"
echo '#include "game/profiles/allowed_low.h"' >"$tmp/game/profiles/allowed.h"
echo '#include "game/profiles/allowed_low.h"' >"$tmp/game/profiles/allowed_low.cpp"
echo '#include "game/host/main_logic.h"' >"$tmp/game/allowed_main.cpp"
cases=(
  "engine/core/planted.cpp|#include <SDL2/SDL.h>|media or window library header outside platform/"
  "engine/scene/planted.h|#include <theora/codec.h>|media or window library header outside platform/"
  "game/planted.cpp|#  include <png.h>|media or window library header outside platform/"
  "platform/gfx/planted.cpp|#include \"engine/core/ref_counter.h\"|engine header in platform/"
  "engine/core/planted.h|#include \"engine/scene/level.h\"|engine/core includes a library above it"
  "engine/render/planted.cpp|#include \"engine/media/snd_manager.h\"|engine/render includes a library above it"
  "platform/files/planted.cpp|#include <SDL2/SDL.h>|media or window library header in platform/files"
  "platform/files/planted.h|#include \"platform/win/threads.h\"|platform/files includes another platform library"
  "platform/win/planted.cpp|#include \"platform/gfx/d3d9.h\"|platform/win includes a platform library above it"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line message <<<"$c"
  echo "$line" >"$tmp/$file"
  out=$("$src/scripts/source-check" --no-format "$tmp")
  rc=$?
  if [[ $rc -eq 0 ]] || ! grep -qF "$file:1: $message" <<<"$out"; then
    echo "FAIL: \"$line\" in $file not reported as: $message"
    echo "$out"
    fail=1
  fi
  if grep -q "allowed" <<<"$out"; then echo "FAIL: an allowed include was reported:"; grep allowed <<<"$out"; fail=1; fi
  rm "$tmp/$file"
done

# The game/ rules, planted together (one file each) beside the allowed forms above.
game_cases=(
  "game/host/planted.cpp|CMainLogic* g_pMainLogic = nullptr;|global host in game/"
  "game/host/planted.h|extern CMainLogic* g_pMainLogic;|global host in game/"
  "game/screens/planted.cpp|static IScreenHost* s_pHost = nullptr;|global host in game/"
  "game/planted.cpp|CMainLogic& theHost = MakeHost();|global host in game/"
  "game/screens/planted.h|#include \"game/host/main_logic.h\"|game/screens includes a game/ folder above it"
  "game/profiles/planted.cpp|#include \"game/screens/game_screens_api.h\"|game/profiles includes a game/ folder above it"
  "game/profiles/planted.h|#include \"game/host/main_window.h\"|game/profiles includes a game/ folder above it"
  "game/host/planted_host.cpp|IGameHost* g_pSecondHost = nullptr;|global host in game/"
  "game/screens/planted_host.h|extern IGameHost* g_pGameHost;|global host in game/"
  "game/host/planted_local.cpp|    static IGameHost* s_pHost = nullptr;|global host in game/"
  "game/host/planted_member.h|  static inline CMainLogic* s_pLogic{};|global host in game/"
  "game/host/planted_owner.cpp|std::unique_ptr<CMainLogic> g_pOwner;|global host in game/"
  "game/screens/planted_atomic.cpp|static std::atomic<IGameHost*> s_pHost{nullptr};|global host in game/"
  "game/host/planted_list.cpp|IGameHost *g_a, *g_b;|global host in game/"
  "game/host/planted_inits.cpp|IGameHost* g_a = nullptr, *g_b = nullptr;|global host in game/"
  "game/screens/planted_array.cpp|IGameHost* g_arr[2];|global host in game/"
  "game/host/planted_auto.cpp|auto* g_host = new CMainLogic();|global host in game/"
  "game/screens/planted_auto_cast.cpp|static auto& s_host = static_cast<IScreenHost&>(Host());|global host in game/"
  "game/host/planted_value.cpp|CMainLogic g_logic;|global host in game/"
  "game/host/planted_value_init.cpp|inline const CMainLogic g_logic{};|global host in game/"
  "game/host/planted_value_static.cpp|    static CMainLogic s_logic;|global host in game/"
  "game/profiles/planted_value_namespace.cpp|namespace zarvo { CMainLogic g_logic = MakeValue(); }|global host in game/"
  "game/host/planted_nested.cpp|std::optional<std::reference_wrapper<CMainLogic>> g_host;|global host in game/"
  "game/screens/planted_global_scope.cpp|static ::IGameHost* s_pHost = nullptr;|global host in game/"
  "game/profiles/planted_namespace.cpp|namespace { IGameHost* g_p; }|global host in game/"
  "game/host/main_window.h|extern IGameHost* g_pGameHost, *g_pSpare;|global host in game/"
  "game/profiles/circle_a.cpp|#include \"game/profiles/circle_b.h\"|include circle inside game/profiles"
  "game/profiles/circle_b.cpp|#include \"game/profiles/circle_a.h\"|include circle inside game/profiles"
)
for c in "${game_cases[@]}"; do
  IFS='|' read -r file line message <<<"$c"
  echo "$line" >"$tmp/$file"
done
out=$("$src/scripts/source-check" --no-format "$tmp")
rc=$?
if [[ $rc -eq 0 ]]; then echo "FAIL: source-check passed the planted game/ forms"; fail=1; fi
for c in "${game_cases[@]}"; do
  IFS='|' read -r file line message <<<"$c"
  if ! grep -qF "$file:1: $message" <<<"$out"; then
    echo "FAIL: \"$line\" in $file not reported as: $message"
    fail=1
  fi
done
if grep -q "allowed" <<<"$out"; then echo "FAIL: an allowed form was reported:"; grep allowed <<<"$out"; fail=1; fi
if [[ $(wc -l <<<"$out") -ne ${#game_cases[@]} ]]; then echo "FAIL: more reported than planted:"; echo "$out"; fail=1; fi

if [[ $fail -eq 0 ]]; then echo "source-check fixture: all cases behave"; fi
exit $fail
