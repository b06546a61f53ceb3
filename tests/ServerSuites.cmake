# The record store's, the data layer's and the diary's data suites once more, with the stored tables on a
# database server that the test script starts before them (a throwaway cluster listening on a
# Unix socket only) and stops after them.
set(server_folder ${CMAKE_BINARY_DIR}/test-server)
set(server_script ${CMAKE_CURRENT_SOURCE_DIR}/scripts/pg-server.sh)
add_test(NAME server_start COMMAND bash ${server_script} start ${server_folder})
add_test(NAME server_stop COMMAND bash ${server_script} stop ${server_folder})
set_tests_properties(server_start PROPERTIES FIXTURES_SETUP test_server TIMEOUT 120)
set_tests_properties(server_stop PROPERTIES FIXTURES_CLEANUP test_server TIMEOUT 120)
# Of the backup utility's suite only its server tests run again: the rest never touches one.
set(store_filter "*")
set(data_filter "*")
set(appdata_filter "*")
set(backup_filter "ServerBackup.*:ServerRestore.*")
foreach(suite IN ITEMS store data appdata backup)
  add_test(NAME ${suite}_on_server COMMAND test_${suite} --gtest_filter=${${suite}_filter})
  set_tests_properties(${suite}_on_server PROPERTIES
    FIXTURES_REQUIRED test_server
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HALLORANT_TEST_BIN=${CMAKE_BINARY_DIR}/bin;HALLORANT_TEST_SERVER=@${server_folder}/conninfo"
    TIMEOUT 600)
endforeach()
