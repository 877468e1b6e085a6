# The preference resource read by Python's json module.
add_test(NAME core_ui_prefs_resource_python
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/ui_prefs_resource.py
          ${CMAKE_SOURCE_DIR}/resources/json/uisettings.json)
set_tests_properties(core_ui_prefs_resource_python PROPERTIES LABELS unit)
