# Shared build settings and the helpers every folder uses.

set(MJ_WARNINGS -Wall -Wextra)
set(MJ_OUTPUT_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${MJ_OUTPUT_DIR})

if(MJ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(MJ_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(MJ_FUZZ)
  # Coverage counters in every library, so that libFuzzer is guided by the code under test and
  # not only by its harness (which mj_add_fuzzer builds with -fsanitize=fuzzer).
  add_compile_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>:-fsanitize=fuzzer-no-link>)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)

# The standard headers most files include, parsed once a build instead of by every file (in
# C++20 they took some 1.5 of a file's 2 s of compiling). Every library, program and bench
# reuses the one header built here, in every build, so no build compiles a file without them.
# Every file is compiled for threads, as some libraries' own flags ask, so that one fits all.
add_compile_options(-pthread)
set(MJ_STD_HEADERS <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <functional> <map> <memory> <mutex> <string> <string_view> <utility> <vector>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/mj_std_headers.cpp CONTENT "// Builds the precompiled standard headers.\n")
add_library(mj_std_headers STATIC ${CMAKE_BINARY_DIR}/mj_std_headers.cpp)
target_compile_options(mj_std_headers PRIVATE ${MJ_WARNINGS})
target_precompile_headers(mj_std_headers PRIVATE ${MJ_STD_HEADERS})
set(MJ_PROGRAM_STD_HEADERS mj_std_headers)
if(MJ_FUZZ)
  # A precompiled header carries the coverage counters' flag, which only libraries have: the
  # programs and benches reuse one built without it.
  add_library(mj_std_headers_programs OBJECT ${CMAKE_BINARY_DIR}/mj_std_headers.cpp)
  target_compile_options(mj_std_headers_programs PRIVATE ${MJ_WARNINGS})
  target_precompile_headers(mj_std_headers_programs PRIVATE ${MJ_STD_HEADERS})
  set(MJ_PROGRAM_STD_HEADERS mj_std_headers_programs)
endif()

# mj_add_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# The repository root is the include root: #include "mahjong/Tile.h".
function(mj_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MJ_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM mj_std_headers)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# mj_add_executable(NAME SOURCES ... [DEPS ...])
function(mj_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MJ_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM ${MJ_PROGRAM_STD_HEADERS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# mj_add_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest executable per library; LABELS "thread" marks suites that also run under TSan.
function(mj_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MJ_WARNINGS})
  if(MJ_SANITIZE)
    # The suites' own files unoptimised: under the sanitizers optimising the test macros took
    # half the build's compile time, and the time the tests run is spent in the libraries.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # The test framework's headers, parsed once a suite: they were some 2 s of every suite file's
  # 3 s of compiling. A suite's own (its files may be built unoptimised), with the standard ones.
  target_precompile_headers(${name} PRIVATE ${MJ_STD_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # One CTest entry per suite executable: a process per test case costs more than the tests
  # under the sanitizers. --gtest_brief keeps the log to failures and the summary.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${MJ_OUTPUT_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "MJ_SOURCE_DIR=${PROJECT_SOURCE_DIR};SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
                                          TIMEOUT 900)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if("thread" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY MJ_THREAD_TESTS ${name})
  endif()
endfunction()

# mj_add_bench(NAME SOURCES ... [DEPS ...])
function(mj_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MJ_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM ${MJ_PROGRAM_STD_HEADERS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# mj_add_fuzzer(NAME SOURCES ... [DEPS ...] [SECONDS n] [SEEDS folder ...])
# A libFuzzer target; the test build runs each for a short time through CTest, starting from
# the checked-in SEEDS folders (read only) and the corpus it grows in the build folder. Each
# run takes a new random seed, which libFuzzer prints ("INFO: Seed: n"): replay a failure with
# -seed=n, or with the input it writes beside the corpus. One input that uses more than
# MJ_FUZZ_INPUT_SECONDS of processor time fails the run (fuzz/InputTimeLimit.cpp, wrapped
# around the target's entry): the slowest seeds take a fraction of a second even under the
# sanitizers. Processor time, not the wall clock, so that a loaded machine (waiting for a
# processor, the allocator giving memory back) fails no run; libFuzzer's own wall-clock limit
# stays as MJ_FUZZ_HANG_SECONDS, for an input that hangs without working.
set(MJ_FUZZ_INPUT_SECONDS 5)
set(MJ_FUZZ_HANG_SECONDS 120)
# mj_fuzz_target(NAME SOURCES ... [DEPS ...]): the program alone, with the time limit.
function(mj_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/InputTimeLimit.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MJ_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer -Wl,--wrap=LLVMFuzzerTestOneInput)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

function(mj_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 15)
  endif()
  mj_fuzz_target(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(seeds "")
  foreach(folder IN LISTS ARG_SEEDS)
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND seeds ${folder})
  endforeach()
  add_test(NAME fuzz.${name}
           COMMAND ${name} -max_total_time=${ARG_SECONDS} -timeout=${MJ_FUZZ_HANG_SECONDS}
                   -rss_limit_mb=2048
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus} ${seeds})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
                       ENVIRONMENT MJ_FUZZ_CPU_SECONDS=${MJ_FUZZ_INPUT_SECONDS})
endfunction()

# mj_folder_sources(OUT FOLDER)
# The .cpp files of FOLDER and of every subfolder below it that has no CMakeLists.txt: a
# subfolder with its own build file is a target of its own, one without is a family of files
# that belongs to the folder's target.
function(mj_folder_sources out folder)
  set(sources "")
  set(pending ${folder})
  while(pending)
    list(POP_FRONT pending current)
    file(GLOB found CONFIGURE_DEPENDS ${current}/*.cpp)
    list(APPEND sources ${found})
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${current}/*)
    foreach(child IN LISTS children)
      if(IS_DIRECTORY ${child} AND NOT EXISTS ${child}/CMakeLists.txt)
        list(APPEND pending ${child})
      endif()
    endforeach()
  endwhile()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# mj_folder_library(NAME [DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE file ...])
# A library made of every .cpp of the calling folder and its family subfolders but the EXCLUDE
# files (named relative to the folder); it is left out while there is none.
function(mj_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  mj_folder_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(sources)
    mj_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# mj_folder_test(NAME [DEPS ...] [LABELS ...] [EXCLUDE file ...])
# One GoogleTest executable of every .cpp of the calling folder and its family subfolders
# (tests and their helpers) but the EXCLUDE files.
function(mj_folder_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;EXCLUDE" ${ARGN})
  mj_folder_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(sources)
    mj_add_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS} LABELS ${ARG_LABELS})
  endif()
endfunction()

# Adds every subfolder of the calling folder that has a CMakeLists.txt.
macro(mj_add_subfolders)
  file(GLOB _mj_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_mj_child IN LISTS _mj_children)
    if(IS_DIRECTORY ${_mj_child} AND EXISTS ${_mj_child}/CMakeLists.txt)
      add_subdirectory(${_mj_child})
    endif()
  endforeach()
endmacro()

# mj_existing(OUT library ...)
# Libraries that may not exist yet: depend on them only when they do. A name that is not one
# of MJ_PLANNED_LIBRARIES (a misspelling) stops the configuration instead of being dropped;
# imported targets (with "::") pass as they are.
function(mj_existing out)
  set(result "")
  foreach(target IN LISTS ARGN)
    if(target MATCHES "::")
      list(APPEND result ${target})
    elseif(NOT target IN_LIST MJ_PLANNED_LIBRARIES)
      message(FATAL_ERROR "mj_existing: \"${target}\" is not a planned library "
                          "(MJ_PLANNED_LIBRARIES: ${MJ_PLANNED_LIBRARIES})")
    elseif(TARGET ${target})
      list(APPEND result ${target})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# mj_generated_archive(TARGET name TOOL tool TABLE table ARCHIVE file.qzd COMMENT text)
# Runs `tool TABLE STAGE` into a staging folder (again only when the tool or its table
# changes), then packs the folder into ARCHIVE beside the program.
function(mj_generated_archive)
  cmake_parse_arguments(ARG "" "TARGET;TOOL;TABLE;ARCHIVE;COMMENT" "" ${ARGN})
  get_filename_component(stem ${ARG_ARCHIVE} NAME_WE)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${stem})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${stem}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${ARG_TOOL} ${ARG_TABLE} ${stage}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ARG_TOOL} ${ARG_TABLE}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  add_custom_command(OUTPUT ${MJ_OUTPUT_DIR}/${ARG_ARCHIVE}
    COMMAND qzdpack ${MJ_OUTPUT_DIR}/${ARG_ARCHIVE} ${stage}
    DEPENDS qzdpack ${stamp}
    COMMENT "Packing ${ARG_ARCHIVE}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${MJ_OUTPUT_DIR}/${ARG_ARCHIVE})
endfunction()
