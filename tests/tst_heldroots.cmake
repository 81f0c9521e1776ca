# The copies as an unprivileged user too: unnamed files are named through
# /proc rather than with root's privilege. The mount cases skip themselves.
add_unprivileged_test(${name})
