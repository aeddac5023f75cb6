# The tests of the Windows build: each suite cross-built and run as one test under wine
# (scripts/wine-run.sh, CMake's cross-compiling emulator), its results per test case in
# test-results/<suite>.xml. A test that cannot run under wine, or has no Windows counterpart to
# the behaviour it holds, stays out of the Windows suite by its file; GTEST_SKIP says why where
# only a case of a file is concerned. The Linux-only scripts (end-to-end, completion, the Debian
# package) run with the Linux build.
find_package(GTest REQUIRED)

set(QUONDA_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(QUONDA_TEST_RESULTS ${CMAKE_BINARY_DIR}/test-results)
file(MAKE_DIRECTORY ${QUONDA_TEST_RESULTS})

# quonda_windows_suite(<target> <sources...>): the executable and its test.
function(quonda_windows_suite target)
  add_executable(${target} ${ARGN})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR "${QUONDA_WINE_RUN};--build;${CMAKE_BINARY_DIR}")
  add_test(NAME ${target}
    COMMAND ${target} --gtest_output=xml:${QUONDA_TEST_RESULTS}/${target}.xml)
  set_tests_properties(${target} PROPERTIES TIMEOUT 1200)
endfunction()

# Linux-only files of a suite, each with why.
set(QUONDA_LINUX_ONLY_TESTS
  # A preload library that fails chosen system calls: no LD_PRELOAD on Windows; the Windows
  # save failures are caused for real in core/framework/save_failure_win_test.cpp.
  core/framework/save_failure_test.cpp
  # FIFOs, devices, sockets and symbolic links as save targets: POSIX file kinds.
  core/framework/special_files_test.cpp
  # The freedesktop menu entry, MIME type and autostart file: the XDG desktop.
  core/app/desktopregistration_test.cpp
  core/app/autostartentry_test.cpp
  # A process's limits on memory and file size (setrlimit).
  core/framework/damaged_file_memory_test.cpp
  # Symbolic links as targets: making one on Windows needs a privilege a test cannot count on.
  core/framework/save_target_test.cpp
  # File times set to the nanosecond and a write through a second descriptor (utimensat, pwrite).
  framework/save_conflict_test.cpp
  framework/document_follower_test.cpp
)
# A platform's own tests, named <name>_posix_test.cpp or <name>_win_test.cpp.
function(quonda_windows_sources out)
  set(kept)
  foreach(source ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    if(rel IN_LIST QUONDA_LINUX_ONLY_TESTS OR rel MATCHES "_posix_test\\.cpp$")
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources CONFIGURE_DEPENDS core/*.cpp)
quonda_windows_sources(sources ${sources})
quonda_windows_suite(core_tests ${sources})
target_link_libraries(core_tests PRIVATE quonda_core quonda_test_support GTest::gtest GTest::gmock
  GTest::gtest_main)

file(GLOB sources CONFIGURE_DEPENDS framework/*.cpp)
quonda_windows_sources(sources ${sources})
quonda_windows_suite(framework_tests ${sources})
target_link_libraries(framework_tests PRIVATE quonda_framework_ui Qt6::Test GTest::gtest GTest::gmock)
