# The default UI settings the page saves, read by Python's json as a bank holding the live tree.
add_test(NAME editor_ui_preferences_default_bank_python
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/ui_defaults_python.py $<TARGET_FILE:${program}>
          ${test_home}/tmp/ui-preferences-default-bank)
set_tests_properties(editor_ui_preferences_default_bank_python PROPERTIES LABELS unit)
