# The editor's TrueType font and its skin images.
#
# "FUTURAB" is the bold face of League Spartan (SIL Open Font License 1.1), copied from its Debian package
# at build time; the package's copyright and licence text is embedded beside it as txt "FUTURAB-LICENSE".
# The skins are drawn by tools/skins from that same font, so no image is kept in the source tree.
set(font_package fonts-league-spartan)
set(font_source /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf)
set(font_licence_source /usr/share/doc/${font_package}/copyright)
foreach(required ${font_source} ${font_licence_source})
  if(NOT EXISTS ${required})
    message(FATAL_ERROR "The editor's font needs ${required}, which is missing: install the Debian package "
                        "${font_package} (make deps).")
  endif()
endforeach()

set(font_dir ${CMAKE_BINARY_DIR}/generated/fonts)
set(font_file ${font_dir}/FUTURAB.otf)
set(font_licence ${font_dir}/FUTURAB-LICENSE.txt)
add_custom_command(
  OUTPUT ${font_file} ${font_licence}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${font_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${font_source} ${font_file}
  COMMAND ${CMAKE_COMMAND} -E copy ${font_licence_source} ${font_licence}
  DEPENDS ${font_source} ${font_licence_source}
  COMMENT "Copying the editor's font and its licence"
  VERBATIM)
add_custom_target(halvorstine_font DEPENDS ${font_file} ${font_licence})
halvorstine_generated_resource(TTF FUTURAB ${font_file} halvorstine_font)
halvorstine_generated_resource(txt FUTURAB-LICENSE ${font_licence} halvorstine_font)

# Every skin the generator draws (tools/skins/README.md says what each one is).
set(HALVORSTINE_SKIN_NUMBERS
    101 102 212 401 402 600 601 602 603 604 605 606 607 608 610 611 612 613 614 700 800 900 901 902 903)
set(skin_dir ${CMAKE_BINARY_DIR}/generated/skins)
set(skin_files "")
foreach(number ${HALVORSTINE_SKIN_NUMBERS})
  list(APPEND skin_files ${skin_dir}/${number}.png)
endforeach()
add_custom_command(
  OUTPUT ${skin_files}
  COMMAND halvorstine-skins ${font_file} ${skin_dir}
  DEPENDS halvorstine-skins ${font_file}
  COMMENT "Drawing the skin images"
  VERBATIM)
add_custom_target(halvorstine_skins DEPENDS ${skin_files})
add_dependencies(halvorstine_skins halvorstine_font)
foreach(number ${HALVORSTINE_SKIN_NUMBERS})
  halvorstine_generated_resource(PNG ${number} ${skin_dir}/${number}.png halvorstine_skins)
endforeach()
