# The preset and bank files the editor saves, read back by Python's zlib and json modules.
add_test(NAME editor_preset_files_python
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/preset_files_check.py $<TARGET_FILE:${program}>
          ${test_home}/tmp)
set_tests_properties(editor_preset_files_python PROPERTIES LABELS unit ENVIRONMENT
  "HOME=${test_home};XDG_CONFIG_HOME=${test_home}/config;XDG_DATA_HOME=${test_home}/data;HALVORSTINE_TEST_TMP=${test_home}/tmp")
