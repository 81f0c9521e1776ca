# Root reads every directory, so the cases about unreadable directories run a
# second time as an unprivileged user, on trees that user creates itself.
# Run by another user, the entry simply runs them again; when the unprivileged
# user cannot reach the test program (a build tree in a private folder) the
# entry is reported as skipped, not passed.
set(_as_nobody "setpriv --reuid=nobody --regid=nogroup --clear-groups")
add_test(NAME ${name}_unprivileged
  COMMAND sh -c "if [ \"$(id -u)\" != 0 ]; then exec \"$0\" \"$@\"; fi; command -v setpriv >/dev/null || { echo 'setpriv missing'; exit 77; }; ${_as_nobody} test -x \"$0\" || { echo \"nobody cannot run $0\"; exit 77; }; exec ${_as_nobody} \"$0\" \"$@\""
          $<TARGET_FILE:${name}> unreadableDirectory unsearchableDirectory)
set_tests_properties(${name}_unprivileged PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;HOME=/tmp;TMPDIR=/tmp;XDG_RUNTIME_DIR="
  SKIP_RETURN_CODE 77
  TIMEOUT 300)
