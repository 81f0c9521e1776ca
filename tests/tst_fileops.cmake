# The file operations once more as an unprivileged user, on trees that user
# owns: root reads and writes everything, so permission cases only show there.
find_program(SETPRIV_PROGRAM setpriv)
execute_process(COMMAND id -u OUTPUT_VARIABLE _tst_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(SETPRIV_PROGRAM AND _tst_uid STREQUAL "0")
  add_test(NAME ${name}_unprivileged
           COMMAND ${SETPRIV_PROGRAM} --reuid=nobody --regid=nogroup --clear-groups
                   $<TARGET_FILE:${name}>)
  set_tests_properties(${name}_unprivileged PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0;TMPDIR=/tmp;HOME=/tmp;XDG_RUNTIME_DIR="
    TIMEOUT 300)
endif()
