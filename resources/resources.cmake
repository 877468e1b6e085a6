# The embedded resource table. Files under resources/<type>/ are embedded as type <type> with the file's
# stem as the name (a stem of digits is a numbered resource). Build outputs (skins, font) are added with
# halvorstine_generated_resource(TYPE NAME FILE TARGET) before the table is written at the end of this file.
set(HALVORSTINE_RESOURCE_LINES "")
set(HALVORSTINE_RESOURCE_FILES "")
set(HALVORSTINE_RESOURCE_TARGETS "")

foreach(type json xml txt)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/${type}/*)
  foreach(f ${files})
    get_filename_component(stem ${f} NAME_WE)
    string(APPEND HALVORSTINE_RESOURCE_LINES "${type}\t${stem}\t${f}\n")
    list(APPEND HALVORSTINE_RESOURCE_FILES ${f})
  endforeach()
endforeach()

macro(halvorstine_generated_resource type name file target)
  string(APPEND HALVORSTINE_RESOURCE_LINES "${type}\t${name}\t${file}\n")
  list(APPEND HALVORSTINE_RESOURCE_FILES ${file})
  list(APPEND HALVORSTINE_RESOURCE_TARGETS ${target})
endmacro()

# Generated resources register here (each folder's script calls halvorstine_generated_resource).
file(GLOB generated_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.resources.cmake)
foreach(script ${generated_scripts})
  include(${script})
endforeach()

set(resource_list ${CMAKE_BINARY_DIR}/generated/resources.list)
set(resource_table ${CMAKE_BINARY_DIR}/generated/ResourceTable.cpp)
file(WRITE ${resource_list}.in "${HALVORSTINE_RESOURCE_LINES}")
configure_file(${resource_list}.in ${resource_list} COPYONLY)
add_custom_command(
  OUTPUT ${resource_table}
  COMMAND halvorstine-embed ${resource_list} ${resource_table}
  DEPENDS halvorstine-embed ${resource_list} ${HALVORSTINE_RESOURCE_FILES} ${HALVORSTINE_RESOURCE_TARGETS}
  COMMENT "Embedding resources"
  VERBATIM)
target_sources(halvorstine_platform_win PRIVATE ${resource_table})
