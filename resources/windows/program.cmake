# The window program on Windows: a GUI program (no console window of its own), with its icons
# and version in a resource. Included by src/CMakeLists.txt after the quonda target.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QUONDA_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/resources/windows)
set(app_pngs)
foreach(size ${QUONDA_APP_ICON_SIZES})
  list(APPEND app_pngs ${QUONDA_ICON_DIR}/128-${size}.png)
endforeach()
set(doc_pngs)
foreach(size ${QUONDA_DOC_ICON_SIZES})
  list(APPEND doc_pngs ${QUONDA_ICON_DIR}/129-${size}.png)
endforeach()
add_custom_command(OUTPUT ${QUONDA_ICON_DIR}/quonda.ico
  COMMAND Python3::Interpreter ${QUONDA_WINDOWS_DIR}/make-ico.py ${QUONDA_ICON_DIR}/quonda.ico ${app_pngs}
  DEPENDS ${app_pngs} ${QUONDA_WINDOWS_DIR}/make-ico.py
  VERBATIM)
add_custom_command(OUTPUT ${QUONDA_ICON_DIR}/quonda-document.ico
  COMMAND Python3::Interpreter ${QUONDA_WINDOWS_DIR}/make-ico.py ${QUONDA_ICON_DIR}/quonda-document.ico ${doc_pngs}
  DEPENDS ${doc_pngs} ${QUONDA_WINDOWS_DIR}/make-ico.py
  VERBATIM)
configure_file(${QUONDA_WINDOWS_DIR}/quonda.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quonda.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quonda.rc PROPERTIES
  OBJECT_DEPENDS "${QUONDA_ICON_DIR}/quonda.ico;${QUONDA_ICON_DIR}/quonda-document.ico")
enable_language(RC)
target_sources(quonda PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quonda.rc
  ${QUONDA_ICON_DIR}/quonda.ico ${QUONDA_ICON_DIR}/quonda-document.ico)
set_target_properties(quonda PROPERTIES WIN32_EXECUTABLE ON)

# The installer, dist/quonda-<version>-setup.exe: make windows builds it last.
# libical, whose imported target is local to the folder that found it.
find_package(LibIcal CONFIG REQUIRED)
set(QUONDA_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where the Windows installer is written")
get_filename_component(QUONDA_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
set(QUONDA_INSTALLER ${QUONDA_DIST_DIR}/quonda-${PROJECT_VERSION}-setup.exe)
add_custom_target(installer
  COMMAND ${QUONDA_WINDOWS_DIR}/make-installer.sh ${PROJECT_VERSION} ${QUONDA_QT_PREFIX}
          $<TARGET_FILE:ical> $<TARGET_FILE:quonda> $<TARGET_FILE:quonda-cli>
          ${QUONDA_ICON_DIR}/quonda.ico ${CMAKE_BINARY_DIR}/installer/stage ${QUONDA_INSTALLER}
  DEPENDS quonda quonda-cli ${QUONDA_WINDOWS_DIR}/installer.nsi ${QUONDA_WINDOWS_DIR}/make-installer.sh
  BYPRODUCTS ${QUONDA_INSTALLER}
  COMMENT "Making ${QUONDA_INSTALLER}"
  VERBATIM)
