# halvorstine_add_library(target folder deps...)
# Every *.cpp directly inside the folder belongs to the library; a folder without sources yet gives an
# interface library so that the targets above it link all the same.
set(HALVORSTINE_LIBRARIES "")
function(halvorstine_add_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARGN})
    set(HALVORSTINE_PUBLIC_${target} PUBLIC PARENT_SCOPE)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARGN})
    set(HALVORSTINE_PUBLIC_${target} INTERFACE PARENT_SCOPE)
  endif()
  set(HALVORSTINE_LIBRARIES ${HALVORSTINE_LIBRARIES} ${target} PARENT_SCOPE)
endfunction()

# halvorstine_aax_plugin(target [EXPORTS symbol...])
# Makes a MODULE library a plug-in library: links the effect interfaces, keeps the ACF entry points and the
# plug-in's GetEffectDescriptions (which nothing inside the library refers to, and which may sit in any of
# the static libraries linked) in the link, and exports only the entry points and the EXPORTS symbols, so
# the copies of the static libraries inside never mix with a host's own.
function(halvorstine_aax_plugin target)
  cmake_parse_arguments(PLUGIN "" "" "EXPORTS" ${ARGN})
  set(symbols ACFStartup ACFShutdown ACFRegisterPlugin ACFRegisterComponent ACFGetClassFactory ACFCanUnloadNow
      ACFGetSDKVersion ${PLUGIN_EXPORTS})
  set(script "{\n  global:\n")
  foreach(symbol ${symbols})
    string(APPEND script "    ${symbol};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(WRITE ${map} "${script}")
  target_link_libraries(${target} PRIVATE halvorstine_platform_aax)
  target_link_options(${target} PRIVATE "LINKER:--undefined=ACFGetSDKVersion"
                      "LINKER:--undefined=GetEffectDescriptions" "LINKER:--version-script=${map}"
                      "LINKER:--no-undefined")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()
