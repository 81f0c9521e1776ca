# Reading permissions mean nothing to root: run the unreadable-file case again
# as an unprivileged user when the tests run as root.
add_test(NAME ${name}_unprivileged
  COMMAND sh -c "if [ \"$(id -u)\" = 0 ]; then exec setpriv --reuid=nobody --regid=nogroup --clear-groups \"$0\" \"$@\"; else exec \"$0\" \"$@\"; fi"
          $<TARGET_FILE:${name}> dialogUnreadablePermission)
set_tests_properties(${name}_unprivileged PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;HOME=/tmp;TMPDIR=/tmp;XDG_RUNTIME_DIR="
  TIMEOUT 300)
