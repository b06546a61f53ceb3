# One helper per kind of target, so that every target gets the same warnings, output folder and
# install rule without each CMakeLists.txt repeating them. Relative paths are taken from the
# calling CMakeLists.txt's folder.

# Shared compile settings for our own code only.
function(hallorant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The sources named, plus every .cpp and .h under SOURCE_DIRS (so a new file needs no build
# edit), less those matching EXCLUDE.
function(_hallorant_sources out)
  cmake_parse_arguments(arg "" "EXCLUDE" "SOURCES;SOURCE_DIRS" ${ARGN})
  set(sources ${arg_SOURCES})
  foreach(dir IN LISTS arg_SOURCE_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# hallorant_library(name STATIC|SHARED [SOURCES files] [SOURCE_DIRS dirs] [EXCLUDE regex]
#                   [PUBLIC_INCLUDES dirs] [PRIVATE_INCLUDES dirs] [PUBLIC_LIBS libs] [PRIVATE_LIBS libs]
#                   [HIDDEN] [INSTALL])
# HIDDEN exports nothing but what is marked for export; INSTALL puts the library into the
# program folder beside the programs.
function(hallorant_library name)
  cmake_parse_arguments(arg "STATIC;SHARED;HIDDEN;INSTALL" "EXCLUDE"
    "SOURCES;SOURCE_DIRS;PUBLIC_INCLUDES;PRIVATE_INCLUDES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(kind STATIC)
  if(arg_SHARED)
    set(kind SHARED)
  endif()
  _hallorant_sources(sources SOURCES ${arg_SOURCES} SOURCE_DIRS ${arg_SOURCE_DIRS} EXCLUDE "${arg_EXCLUDE}")
  add_library(${name} ${kind} ${sources})
  target_include_directories(${name} PUBLIC ${arg_PUBLIC_INCLUDES} PRIVATE ${arg_PRIVATE_INCLUDES})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC_LIBS} PRIVATE ${arg_PRIVATE_LIBS})
  if(arg_HIDDEN)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  hallorant_warnings(${name})
  if(arg_INSTALL)
    install(TARGETS ${name} LIBRARY DESTINATION .)
  endif()
endfunction()

# hallorant_program(name SOURCES files [LIBS libs] [INSTALL])
# A program built into bin/; INSTALL puts it into the program folder.
function(hallorant_program name)
  cmake_parse_arguments(arg "INSTALL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  hallorant_warnings(${name})
  if(arg_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION .)
  endif()
endfunction()

# hallorant_benchmark(name SOURCES files [LIBS libs])
# A benchmark: a program that is never installed; `--target benchmarks` builds them all.
function(hallorant_benchmark name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  hallorant_program(${name} SOURCES ${arg_SOURCES} LIBS ${arg_LIBS})
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
endfunction()

# hallorant_test_folder(dir libs...)
# One test executable per folder under tests/: every .cpp in the folder belongs to it, so a new
# test file needs no build edit. Tests run headless and in a temporary folder of their own.
function(hallorant_test_folder dir)
  get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(name ${dir} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock Qt6::Test)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  hallorant_warnings(${target})
  add_test(NAME ${name} COMMAND ${target})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HALLORANT_TEST_BIN=${CMAKE_BINARY_DIR}/bin"
    TIMEOUT 600)
endfunction()
