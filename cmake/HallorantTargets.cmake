# Shared compile settings for our own code only.
function(hallorant_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# One test executable per folder under tests/: every .cpp in the folder belongs to it, so a new
# test file needs no build edit. Tests run headless and in a temporary folder of their own.
function(hallorant_test_folder dir)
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
