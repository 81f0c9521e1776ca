# The modes of what a run makes hold for any user: run again as an
# unprivileged user (the cases that give files to another user need root and
# skip themselves there).
add_unprivileged_test(${name})
