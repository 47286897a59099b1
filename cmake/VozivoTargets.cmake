include(GoogleTest)

# vozivo_library(NAME folder-target LIBS ... PRIVATE_LIBS ...): a static library of every .cpp in the
# calling folder. LIBS are libraries whose headers the folder's own headers include (users see them
# too); PRIVATE_LIBS only its sources use, so an include of theirs from outside fails to compile.
function(vozivo_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  # Our names stay inside the programs that link us: a class of ours that a shared library also
  # has (poppler's MemStream and FileStream) must never stand in for the library's own.
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Adds every child folder of the calling folder that has a CMakeLists.txt (a subsystem whose layers
# are folders of their own).
function(vozivo_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vozivo_tests(NAME test-exe [OWN_MAIN|WX_MAIN] LIBS ...): one GoogleTest program of every .cpp in
# the calling folder; OWN_MAIN when the folder brings its own main, WX_MAIN for the shared main that
# starts the toolkit first (tests/support/WxTestMain.cpp); NOT_IN_CTEST builds the program without
# registering its cases. LOCK names what the cases share with other programs' cases (the virtual
# printer's machine-wide sockets): CTest runs one user of it at a time, so that none waits out its
# time limit behind another.
# Cases are listed at test time, so that building never needs a display.
function(vozivo_tests name)
  cmake_parse_arguments(ARG "OWN_MAIN;WX_MAIN;NOT_IN_CTEST" "LOCK" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # A test program's own code is compiled for a quick build rather than for speed (-O2 -g costs
  # half as much again, and compiling the tests is most of a clean build); the code under test
  # keeps the build type's optimisation.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_BUILD_TYPE MATCHES "Rel")
    target_compile_options(${name} PRIVATE -Og)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(ARG_WX_MAIN)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/WxTestMain.cpp)
    target_link_libraries(${name} PRIVATE vozivo_coreui vozivo_wx)
  elseif(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    VOZIVO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    VOZIVO_BIN_DIR="${VOZIVO_BIN_DIR}")
  if(ARG_NOT_IN_CTEST)
    return()
  endif()
  set(properties ENVIRONMENT "VOZIVO_TEST=1")
  if(ARG_WX_MAIN)
    # The toolkit's start failed now and then (no display connection, a fatal toolkit error) while
    # several windowed programs opened the one virtual display at once: they take turns.
    list(APPEND properties RESOURCE_LOCK virtual_display)
  elseif(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
