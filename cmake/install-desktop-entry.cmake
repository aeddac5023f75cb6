# Run at install time: writes the desktop entry for the program installed under
# CMAKE_INSTALL_PREFIX (known only then, since `cmake --install --prefix` may change it) to
# QUONDA_ENTRY_OUT, from the template QUONDA_ENTRY_TEMPLATE.
set(program "${CMAKE_INSTALL_PREFIX}/${QUONDA_BINDIR}/quonda")
string(REPLACE "%" "%%" exec "${program}")
# A path with characters the format reserves is quoted, with ", `, $ and \ escaped, and each
# backslash escaped once more for the value itself.
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
set(QUONDA_EXEC "${exec}")
configure_file("${QUONDA_ENTRY_TEMPLATE}" "${QUONDA_ENTRY_OUT}" @ONLY)
