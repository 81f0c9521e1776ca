# Root reads every file: the rules run again as an unprivileged user (a Where
# twin that cannot be read).
add_unprivileged_test(${name})
