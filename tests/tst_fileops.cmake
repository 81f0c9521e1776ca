# Root reads and writes everything, so the file operations run a second time
# as an unprivileged user, on trees that user creates itself (read-only
# folders, unreadable sources). When that user cannot reach the test program
# (a build tree in a private folder) the entry is reported as skipped.
set(_as_nobody "setpriv --reuid=nobody --regid=nogroup --clear-groups")
add_test(NAME ${name}_unprivileged
  COMMAND sh -c "if [ \"$(id -u)\" != 0 ]; then exec \"$0\" \"$@\"; fi; ${_as_nobody} test -x \"$0\" || { echo \"nobody cannot run $0\"; exit 77; }; exec ${_as_nobody} \"$0\" \"$@\""
          $<TARGET_FILE:${name}>)
set_tests_properties(${name}_unprivileged PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;HOME=/tmp;TMPDIR=/tmp;XDG_RUNTIME_DIR="
  SKIP_RETURN_CODE 77
  TIMEOUT 300)
