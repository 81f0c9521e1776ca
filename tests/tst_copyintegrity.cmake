# The read-only folder cases mean something only to a user who is not root.
add_unprivileged_test(${name})
