# Runs the command-line host's editor against the plug-in library under a private X server and clicks
# through the first run's wizard with xdotool (make deps); then Python's zlib and json read the default
# bank it wrote.
add_dependencies(${program} halvorstine halvorstine-host)
target_compile_definitions(${program} PRIVATE
  HALVORSTINE_HOST_PROGRAM="$<TARGET_FILE:halvorstine-host>"
  HALVORSTINE_PLUGIN_PATH="$<TARGET_FILE:halvorstine>")
add_test(NAME editor_setup_wizard_bank_python
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/wizard_bank_python.py $<TARGET_FILE:${program}>
          ${test_home}/tmp/setup-wizard-bank)
set_tests_properties(editor_setup_wizard_bank_python PROPERTIES LABELS unit SKIP_RETURN_CODE 77)
