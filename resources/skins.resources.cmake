# The editor's TrueType font and its skin images.
#
# "FUTURAB" is the bold face of League Spartan (SIL Open Font License 1.1), copied from its Debian package
# at build time; the package's copyright and licence text is embedded beside it as txt "FUTURAB-LICENSE".
# The skins are drawn by tools/skins from that same font, so no image is kept in the source tree.
set(futurab_package fonts-league-spartan)
set(futurab_source /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf)
set(futurab_licence_source /usr/share/doc/${futurab_package}/copyright)
foreach(required ${futurab_source} ${futurab_licence_source})
  if(NOT EXISTS ${required})
    message(FATAL_ERROR "The editor's font needs ${required}, which is missing: install the Debian package "
                        "${futurab_package} (make deps).")
  endif()
endforeach()

set(futurab_dir ${CMAKE_BINARY_DIR}/generated/fonts)
set(futurab_file ${futurab_dir}/FUTURAB.otf)
set(futurab_licence ${futurab_dir}/FUTURAB-LICENSE.txt)
add_custom_command(
  OUTPUT ${futurab_file} ${futurab_licence}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${futurab_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${futurab_source} ${futurab_file}
  COMMAND ${CMAKE_COMMAND} -E copy ${futurab_licence_source} ${futurab_licence}
  DEPENDS ${futurab_source} ${futurab_licence_source}
  COMMENT "Copying the editor's font and its licence"
  VERBATIM)
add_custom_target(halvorstine_font DEPENDS ${futurab_file} ${futurab_licence})
halvorstine_generated_resource(TTF FUTURAB ${futurab_file} halvorstine_font)
halvorstine_generated_resource(txt FUTURAB-LICENSE ${futurab_licence} halvorstine_font)

# Every skin the generator draws (tools/skins/README.md says what each one is).
set(HALVORSTINE_SKIN_NUMBERS
    101 102 212 300 301 302 303 304 305 306 307 308 309 310 311 320 321 323 324 325 326 327 330 331 332 333 334
    335 401 402 600 601 602 603 604 605 606 607 608 610 611 612 613 614 700 800 900 901 902 903)
set(skins_dir ${CMAKE_BINARY_DIR}/generated/skins)
set(skins_files "")
foreach(number ${HALVORSTINE_SKIN_NUMBERS})
  list(APPEND skins_files ${skins_dir}/${number}.png)
endforeach()
add_custom_command(
  OUTPUT ${skins_files}
  COMMAND halvorstine-skins ${futurab_file} ${skins_dir}
  DEPENDS halvorstine-skins ${futurab_file}
  COMMENT "Drawing the skin images"
  VERBATIM)
add_custom_target(halvorstine_skins DEPENDS ${skins_files})
add_dependencies(halvorstine_skins halvorstine_font)
foreach(number ${HALVORSTINE_SKIN_NUMBERS})
  halvorstine_generated_resource(PNG ${number} ${skins_dir}/${number}.png halvorstine_skins)
endforeach()
