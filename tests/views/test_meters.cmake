# The lit meter's segment colours against Python's colorsys, read from the test's PNG with python3-png.
add_test(NAME views_meters_colorsys
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/meters_colorsys.py $<TARGET_FILE:${program}>
          ${test_home}/tmp/meters-colorsys)
set_tests_properties(views_meters_colorsys PROPERTIES LABELS unit)
