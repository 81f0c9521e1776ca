# Folder permissions mean nothing to root: the unwritable-folder case runs
# again as an unprivileged user.
add_unprivileged_test(${name} deleteUnwritableFolder)
