# The GUI kit's standard font: Liberation Sans Regular from Debian's fonts-liberation2, chosen because its
# metrics match the 11-pixel sans the layouts were drawn for. It is embedded as TTF "KITFONT"; its licence
# (SIL Open Font License 1.1, Debian's copyright file of the package) is copied beside it in the build and
# embedded with it as txt "KITFONTLICENSE", so the font never travels without it.
set(kit_font_source /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf)
set(kit_font_licence /usr/share/doc/fonts-liberation2/copyright)
if(NOT EXISTS ${kit_font_source} OR NOT EXISTS ${kit_font_licence})
  message(FATAL_ERROR "The kit font is missing: install the Debian package fonts-liberation2 (make deps).")
endif()
set(kit_font_dir ${CMAKE_BINARY_DIR}/generated/fonts)
set(kit_font_file ${kit_font_dir}/KitSans-Regular.ttf)
set(kit_font_licence_file ${kit_font_dir}/KitSans-Regular.copyright)
add_custom_command(
  OUTPUT ${kit_font_file} ${kit_font_licence_file}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kit_font_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${kit_font_source} ${kit_font_file}
  COMMAND ${CMAKE_COMMAND} -E copy ${kit_font_licence} ${kit_font_licence_file}
  DEPENDS ${kit_font_source} ${kit_font_licence}
  COMMENT "Copying the kit font and its licence"
  VERBATIM)
add_custom_target(halvorstine_kit_font DEPENDS ${kit_font_file} ${kit_font_licence_file})
halvorstine_generated_resource(TTF KITFONT ${kit_font_file} halvorstine_kit_font)
halvorstine_generated_resource(txt KITFONTLICENSE ${kit_font_licence_file} halvorstine_kit_font)
