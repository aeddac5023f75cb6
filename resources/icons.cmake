# The icons, drawn at build time from their SVG sources, and the desktop files, as Qt resources
# of quonda_resources (":/icons/128.png" and ":/icons/128-<size>.png", ":/desktop/...").
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(QUONDA_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(QUONDA_ICON_PNGS)

# quonda_icon(<number> <svg> <sizes...>): <number>-<size>.png for each size, and <number>.png at
# the largest, which comes first.
function(quonda_icon number svg)
  set(sizes ${ARGN})
  list(GET sizes 0 largest)
  set(pngs)
  foreach(size ${sizes})
    set(png ${QUONDA_ICON_DIR}/${number}-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QUONDA_ICON_DIR}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Drawing icon ${number} at ${size} pixels"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(OUTPUT ${QUONDA_ICON_DIR}/${number}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${QUONDA_ICON_DIR}/${number}-${largest}.png
            ${QUONDA_ICON_DIR}/${number}.png
    DEPENDS ${QUONDA_ICON_DIR}/${number}-${largest}.png
    VERBATIM)
  list(APPEND pngs ${QUONDA_ICON_DIR}/${number}.png)
  set(QUONDA_ICON_PNGS ${QUONDA_ICON_PNGS} ${pngs} PARENT_SCOPE)
endfunction()

# Down to 16 pixels for lists and up to twice the usual sizes for screens of high pixel density.
set(QUONDA_APP_ICON_SIZES 128 96 64 48 32 24 16)
set(QUONDA_DOC_ICON_SIZES 64 32 16)
quonda_icon(128 ${PROJECT_SOURCE_DIR}/resources/icons/quonda.svg ${QUONDA_APP_ICON_SIZES})
quonda_icon(129 ${PROJECT_SOURCE_DIR}/resources/icons/quonda-document.svg ${QUONDA_DOC_ICON_SIZES})

qt_add_resources(quonda_resources "quonda_icons"
  PREFIX "/icons"
  BASE ${QUONDA_ICON_DIR}
  FILES ${QUONDA_ICON_PNGS})
qt_add_resources(quonda_resources "quonda_desktop"
  PREFIX "/desktop"
  BASE ${PROJECT_SOURCE_DIR}/resources/desktop
  FILES ${PROJECT_SOURCE_DIR}/resources/desktop/quonda.xml
        ${PROJECT_SOURCE_DIR}/resources/desktop/quonda.desktop.in)

# On Windows the same icons packed as .ico files, for the program's resource and the installer.
if(WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(QUONDA_MAKE_ICO ${PROJECT_SOURCE_DIR}/resources/windows/make-ico.py)
  foreach(icon "quonda;128;${QUONDA_APP_ICON_SIZES}" "quonda-document;129;${QUONDA_DOC_ICON_SIZES}")
    list(POP_FRONT icon name number)
    set(pngs)
    foreach(size ${icon})
      list(APPEND pngs ${QUONDA_ICON_DIR}/${number}-${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${QUONDA_ICON_DIR}/${name}.ico
      COMMAND Python3::Interpreter ${QUONDA_MAKE_ICO} ${QUONDA_ICON_DIR}/${name}.ico ${pngs}
      DEPENDS ${pngs} ${QUONDA_MAKE_ICO}
      VERBATIM)
  endforeach()
  add_custom_target(quonda_windows_icons
    DEPENDS ${QUONDA_ICON_DIR}/quonda.ico ${QUONDA_ICON_DIR}/quonda-document.ico)
endif()
