# Helpers shared by every library, test suite and benchmark.

# GCC 12 inlines std::u16string concatenation at -O2 and then warns about its own memcpy/memmove
# (-Wrestrict, -Wstringop-overflow, -Wstringop-overread, -Warray-bounds: known false positives of
# that release; vector inserts of byte runs draw the same). Tests and benchmarks build texts and
# byte fixtures that way all the time; the engine does not, and keeps the warnings.
function(zarvo_quiet_string_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-array-bounds)
  endif()
endfunction()

# The object, scene, GUI, mini-game and game libraries keep every float-to-narrower conversion
# written out: a float silently narrowed to an int or from double to float is a warning there.
function(zarvo_float_conversion_warnings target)
  target_compile_options(${target} PRIVATE -Wfloat-conversion)
endfunction()

# Test sources build at -O0 in the test variant: a test file costs several times the compile time
# of an engine file, and their speed hardly counts. The libraries under test stay at -O1 (their
# speed decides how long the suites run). The libraries keep every sanitizer check; test sources
# keep the address sanitizer and the undefined-behaviour checks but leave out the null, alignment
# and dynamic-type checks on their own code: those three double the compile time of a test file
# at -O0, and every pointer a test hands to a library is checked again inside the library.
# Their debug information is line tables only (-g1): the sanitizers' reports still name function,
# file and line, and a test file compiles in about a quarter less time (debug the libraries, which
# keep full -g, or rebuild a suite with -g to step through a test's locals).
function(zarvo_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0 -g1 -fno-sanitize=null,alignment,vptr>)
endfunction()

# The sanitizer settings of every test run (cmake/asan_options, read here for CTest and by
# scripts/test): leaks are reported, and an allocation above the cap aborts the test, so a test
# that claims a huge size is refused before allocating fails if the allocation happens. No
# legitimate test needs more than the cap. intercept_tls_get_addr=0: the runtimes of GCC 12 and
# LLVM 14 take a dynamic TLS block (the GL driver's, a module loaded at run time) that lies 16 bytes
# past a page boundary for an old C library's block with a header, record garbage as its range, and
# the leak checker's stop-the-world tracer dies scanning it at exit ("Tracer caught signal 11") in
# a suite that passed (tests/tools/exit_leak_check_dynamic_tls.cpp). Without the interception the
# block is still scanned through the thread's TLS vector.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/asan_options ZARVO_ASAN_OPTIONS LIMIT_COUNT 1)
set(ZARVO_LSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")

# zarvo_test(NAME <exe> LABEL <label> SOURCES ... LIBS ... [TIMEOUT s] [SHARDS n])
# One GoogleTest executable per library, run by CTest as one test with the folder's label (or, with
# SHARDS, as n tests <exe>, <exe>_2 ... <exe>_n that each run one GoogleTest shard, so a large suite
# spreads over the cores and each part stays well inside its timeout),
# headless (offscreen video, dummy audio, the software GL rasteriser without worker threads) and with a
# timeout so a hang fails. The timeout (600 s unless given) leaves room for a busy machine: beside
# other builds and a CPU load of twice the cores, the suites ran 10 to 15 times slower than alone,
# so a suite or shard alone stays under a tenth of its timeout. Every suite links
# test_support (tests/fixtures) and reuses its GoogleTest precompiled header.
find_package(GTest QUIET)
function(zarvo_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gtest_main)
  target_precompile_headers(${T_NAME} REUSE_FROM test_support)
  zarvo_test_flags(${T_NAME})
  zarvo_quiet_string_warnings(${T_NAME})
  set(env "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1;LP_NUM_THREADS=0;ASAN_OPTIONS=${ZARVO_ASAN_OPTIONS};LSAN_OPTIONS=${ZARVO_LSAN_OPTIONS};UBSAN_OPTIONS=print_stacktrace=1;ZARVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  foreach(shard RANGE 1 ${T_SHARDS})
    set(test_name ${T_NAME})
    set(test_env "${env}")
    if(T_SHARDS GREATER 1)
      if(shard GREATER 1)
        set(test_name ${T_NAME}_${shard})
      endif()
      math(EXPR index "${shard} - 1")
      list(APPEND test_env "GTEST_TOTAL_SHARDS=${T_SHARDS}" "GTEST_SHARD_INDEX=${index}")
    endif()
    add_test(NAME ${test_name} COMMAND ${T_NAME} --gtest_brief=1)
    set_tests_properties(${test_name} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${test_env}")
  endforeach()
endfunction()

# zarvo_bench(NAME <exe> SOURCES ... LIBS ...): a Google Benchmark program, built, never run by
# tests. It links test_support for its fixtures (sound and video writers, temporary folders).
find_package(benchmark QUIET)
function(zarvo_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} test_support benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  zarvo_quiet_string_warnings(${B_NAME})
endfunction()
