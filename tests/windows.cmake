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
  # The report's path as the program sees it: the Linux root is drive Z: in every prefix.
  string(REPLACE "/" "\\" report "Z:${QUONDA_TEST_RESULTS}/${target}.xml")
  add_test(NAME ${target} COMMAND ${target} --gtest_output=xml:${report})
  # The zone the Linux suites run in too (wine passes TZ; the program reads it as a zone name).
  set_tests_properties(${target} PROPERTIES TIMEOUT 1200 ENVIRONMENT "TZ=Asia/Tokyo")
endfunction()

# Linux-only test files, each with why.
set(QUONDA_LINUX_ONLY_TESTS
  # A preload library that fails chosen system calls: no LD_PRELOAD on Windows; the Windows
  # save failures are caused for real in framework/document_save_failure_win_test.cpp.
  framework/document_save_failure_test.cpp
  # FIFOs, devices, sockets and symbolic links as save targets: POSIX file kinds.
  framework/document_special_files_test.cpp
  # A process's limits on memory and file size (setrlimit).
  framework/archive_damaged_file_memory_test.cpp
  # Symbolic links as targets: making one on Windows needs a privilege a test cannot count on.
  framework/document_save_target_test.cpp
  # File times set to the nanosecond and a write through a second descriptor (utimensat, pwrite).
  framework/document_save_conflict_test.cpp
  framework/documentfollower_test.cpp
  # Writers in other processes killed at chosen calls by the failing-calls library
  # (LD_PRELOAD), their data folder set through XDG_DATA_HOME.
  tasks/ledger_property_test.cpp
  # A full disk and a file-size limit made with a small tmpfs mount and setrlimit.
  remind/remindermemory_test.cpp
)
# The framework's tests that drive the program's own document (tests/CMakeLists.txt).
set(QUONDA_FRAMEWORK_WITH_DOCUMENT framework/archive_test.cpp framework/doctemplatelogic_test.cpp
  framework/document_test.cpp framework/document_save_failure_win_test.cpp)

# The sources of tests/<folder>: a platform's own are <name>_posix_test.cpp and
# <name>_win_test.cpp.
function(quonda_windows_sources out folder)
  file(GLOB sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(kept)
  foreach(source ${sources})
    if(source IN_LIST QUONDA_LINUX_ONLY_TESTS OR source MATCHES "_posix_test\\.cpp$")
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

quonda_windows_sources(sources framework)
list(REMOVE_ITEM sources ${QUONDA_FRAMEWORK_WITH_DOCUMENT})
quonda_windows_suite(framework_tests ${sources})
target_sources(framework_tests PRIVATE support/windows_files_win.cpp)
target_link_libraries(framework_tests PRIVATE quonda_framework_ui Qt6::Test GTest::gtest GTest::gmock)

quonda_windows_suite(framework_document_tests ${QUONDA_FRAMEWORK_WITH_DOCUMENT})
target_link_libraries(framework_document_tests PRIVATE quonda_store quonda_resources
  quonda_test_support GTest::gtest GTest::gmock GTest::gtest_main)

foreach(folder store tasks)
  quonda_windows_sources(sources ${folder})
  quonda_windows_suite(${folder}_tests ${sources})
  target_link_libraries(${folder}_tests PRIVATE quonda_${folder} quonda_test_support GTest::gtest
    GTest::gmock GTest::gtest_main)
  # No failing-calls library on Windows: the test that needs it says so and skips.
  target_compile_definitions(${folder}_tests PRIVATE QUONDA_LEDGER_PROBE="" QUONDA_FAILING_CALLS="")
endforeach()

quonda_windows_suite(support_tests support/support_test.cpp)
target_link_libraries(support_tests PRIVATE quonda_test_support GTest::gtest GTest::gmock
  GTest::gtest_main)

if(NOT QUONDA_DESKTOP)
  return()
endif()

# The reminders' planning, memory and texts, window-free.
quonda_windows_sources(sources remind)
quonda_windows_suite(remind_tests ${sources})
target_link_libraries(remind_tests PRIVATE quonda_remind quonda_test_support GTest::gtest
  GTest::gmock GTest::gtest_main)

# quonda-cli's tests start it through QProcess's POSIX hook (the child's limits): they run with
# the Linux build; the Windows program is driven end to end by tests/windows/install_e2e.py.

# The windows, in-process on the offscreen platform inside the prefix.
foreach(folder dialogs board resources)
  quonda_windows_sources(sources ${folder})
  quonda_windows_suite(${folder}_tests ${sources} support/ui_test_main.cpp)
  target_link_libraries(${folder}_tests PRIVATE quonda_app quonda_test_support Qt6::Test
    GTest::gtest GTest::gmock)
endforeach()

# The sync's window-free parts; those against a CalDAV server start the server (Python) on the
# host, which a Windows program under wine does not (the Linux build runs them).
quonda_windows_suite(sync_tests sync/davxml_test.cpp sync/merge_test.cpp sync/vtodo_test.cpp
  sync/syncstate_test.cpp sync/sync_test_main.cpp)
target_link_libraries(sync_tests PRIVATE quonda_sync quonda_test_support Qt6::Test GTest::gtest
  GTest::gmock)
