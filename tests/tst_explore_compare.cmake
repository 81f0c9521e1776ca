# Root reads every directory: the unreadable-directory cases run again as an
# unprivileged user, on trees that user creates itself.
add_unprivileged_test(${name} unreadableDirectory unsearchableDirectory)
# Three cases walk and mirror chains of thousands of folders: seconds each
# alone, more when the machine is loaded by the rest of the suite.
set_tests_properties(${name} PROPERTIES TIMEOUT 600)
