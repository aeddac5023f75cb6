# The window program on Windows: a GUI program (no console window of its own), with its icons
# and version in a resource. Included by src/app/CMakeLists.txt after the quonda target.
set(QUONDA_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/resources/windows)
# Made beside the PNGs they are packed from (resources/icons.cmake).
set(QUONDA_ICON_DIR ${PROJECT_BINARY_DIR}/resources/icons)
configure_file(${QUONDA_WINDOWS_DIR}/quonda.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quonda.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quonda.rc PROPERTIES
  OBJECT_DEPENDS "${QUONDA_ICON_DIR}/quonda.ico;${QUONDA_ICON_DIR}/quonda-document.ico")
enable_language(RC)
target_sources(quonda PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/quonda.rc)
add_dependencies(quonda quonda_windows_icons)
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
