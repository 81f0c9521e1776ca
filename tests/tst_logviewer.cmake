# Reading permissions mean nothing to root: the unreadable-file case runs
# again as an unprivileged user.
add_unprivileged_test(${name} dialogUnreadablePermission)
