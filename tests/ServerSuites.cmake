# The record store's and the data layer's suites once more, with the stored tables on a
# database server that the test script starts before them (a cluster of its own under the build
# folder, listening on a Unix socket only) and stops after them.
set(server_folder ${CMAKE_BINARY_DIR}/test-server)
set(server_script ${CMAKE_CURRENT_SOURCE_DIR}/scripts/pg-server.sh)
add_test(NAME server_start COMMAND bash ${server_script} start ${server_folder})
add_test(NAME server_stop COMMAND bash ${server_script} stop ${server_folder})
set_tests_properties(server_start PROPERTIES FIXTURES_SETUP test_server TIMEOUT 120)
set_tests_properties(server_stop PROPERTIES FIXTURES_CLEANUP test_server TIMEOUT 120)
foreach(suite IN ITEMS store data)
  add_test(NAME ${suite}_on_server COMMAND test_${suite})
  set_tests_properties(${suite}_on_server PROPERTIES
    FIXTURES_REQUIRED test_server
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HALLORANT_TEST_BIN=${CMAKE_BINARY_DIR}/bin;HALLORANT_TEST_SERVER=@${server_folder}/conninfo"
    TIMEOUT 600)
endforeach()
