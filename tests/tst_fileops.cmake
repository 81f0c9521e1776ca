# Root reads and writes everything: the file operations run again as an
# unprivileged user (read-only folders, unreadable sources).
add_unprivileged_test(${name})
