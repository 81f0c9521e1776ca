# Root reads every directory, so the cases about unreadable directories run a
# second time as an unprivileged user, on trees that user creates itself.
find_program(SETPRIV_PROGRAM setpriv)
if(SETPRIV_PROGRAM)
  add_test(NAME ${name}_unprivileged
           COMMAND ${SETPRIV_PROGRAM} --reuid=nobody --regid=nogroup --clear-groups
                   $<TARGET_FILE:${name}> unreadableDirectory unsearchableDirectory)
  set_tests_properties(${name}_unprivileged PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;HOME=/nonexistent;TMPDIR=/tmp"
    SKIP_REGULAR_EXPRESSION "SKIP   :"
    TIMEOUT 300)
endif()
