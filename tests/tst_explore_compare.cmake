# Root reads every directory: the unreadable-directory cases run again as an
# unprivileged user, on trees that user creates itself.
add_unprivileged_test(${name} unreadableDirectory unsearchableDirectory)
