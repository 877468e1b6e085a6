# The default bank that "Save" writes, inflated by Python's zlib and parsed by its json as a bank.
add_test(NAME editor_preferences_default_bank_python
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/default_bank_python.py $<TARGET_FILE:${program}>
          ${test_home}/tmp/preferences-default-bank)
set_tests_properties(editor_preferences_default_bank_python PROPERTIES LABELS unit)
