# Run at install time: writes the application menu entry from MENU_ENTRY_TEMPLATE to MENU_ENTRY
# for the command as this install places it in COMMAND_DIR. The prefix is that of the install
# (`cmake --install --prefix`), which may differ from the one given when configuring.
if(IS_ABSOLUTE "${COMMAND_DIR}")
  set(program "${COMMAND_DIR}/tasklume")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${COMMAND_DIR}/tasklume")
endif()

# One Exec argument, by the rules the program's own autostart entry follows: double quotes with
# the characters special inside them escaped, then the string escapes and "%%" for a per cent sign.
function(exec_argument text out)
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${text}")
  string(REPLACE "\\" "\\\\" quoted "\"${quoted}\"")
  string(REPLACE "\n" "\\n" quoted "${quoted}")
  string(REPLACE "\t" "\\t" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

exec_argument("${program}" TASKLUME_EXEC)
# GLib looks for the program before it turns "%%" back into "%": the shell starts such a path.
if(program MATCHES "%")
  exec_argument("exec \"$0\"" start)
  set(TASKLUME_EXEC "/bin/sh -c ${start} ${TASKLUME_EXEC}")
endif()
configure_file("${MENU_ENTRY_TEMPLATE}" "${MENU_ENTRY}" @ONLY)
