# Project-wide compile settings and helpers for subsystem and test targets.

set(LUMETRA_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(WERROR)
  list(APPEND LUMETRA_WARNINGS -Werror)
endif()

if(ASAN)
  # -O1 as the sanitizers recommend, and line tables only: half the compile
  # time of -O2 -g, while reports still name file and line.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lumetra_target(<target>): our warning set on a target of this project.
function(lumetra_target target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${LUMETRA_WARNINGS}>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()

# lumetra_test(<name> SOURCES ... LIBS ... [GUI]): one GoogleTest executable
# registered with CTest; GUI tests run on the offscreen Qt platform.
function(lumetra_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_GUI)
    # Widgets need one QApplication for the whole run.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/QtGTestMain.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  lumetra_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(env "QT_QPA_PLATFORM=offscreen")
  # Labelled with the program's name, so a run can pick programs
  # (the sanitizer run in CI: scripts/test --asan).
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 LABELS ${name}
    # Originals the tests replace go to a Trash in the build tree, never
    # the user's own.
    ENVIRONMENT_MODIFICATION "XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-data")
endfunction()
