# The adapter's ROM fonts: zeb4-fontgen turns Debian's console fonts
# (package console-setup-linux) into rom_fonts_generated.cpp. The first font
# of each height is the adapter's look; the others fill the codes it lacks.
set(ZEB4_CONSOLE_FONTS /usr/share/consolefonts)
set(ZEB4_FONTS_16 Uni2-VGA16 FullCyrSlav-VGA16)
set(ZEB4_FONTS_14 Uni2-VGA14 FullCyrSlav-VGA14 Uni2-Fixed14)

set(font_args)
set(font_files)
foreach(height 16 14)
  list(APPEND font_args --font${height})
  foreach(name ${ZEB4_FONTS_${height}})
    set(file ${ZEB4_CONSOLE_FONTS}/${name}.psf.gz)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "The ROM fonts need ${file}: install the Debian package "
                          "console-setup-linux (scripts/setup does).")
    endif()
    list(APPEND font_args ${file})
    list(APPEND font_files ${file})
  endforeach()
endforeach()

set(rom_fonts_cpp ${CMAKE_CURRENT_BINARY_DIR}/rom_fonts_generated.cpp)
# The web edition runs the native build's generator (native_build.cmake).
if(EMSCRIPTEN)
  set(fontgen ${ZEB4_NATIVE_FONTGEN})
  set(fontgen_target zeb4_native_tools)
else()
  set(fontgen zeb4-fontgen)
  set(fontgen_target zeb4-fontgen)
endif()
add_custom_command(
  OUTPUT ${rom_fonts_cpp}
  COMMAND ${fontgen} ${rom_fonts_cpp} ${font_args}
  DEPENDS ${fontgen_target} ${font_files}
  COMMENT "Generating the ROM fonts from the console fonts"
  VERBATIM)
target_sources(zeb4_platform PRIVATE ${rom_fonts_cpp})
