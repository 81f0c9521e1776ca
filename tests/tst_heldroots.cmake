# The copies as an unprivileged user too: unnamed files are named through
# /proc rather than with root's privilege. The mount cases skip themselves.
add_unprivileged_test(${name})
# One case runs the engine benchmark, which takes its roots as bytes.
if(TARGET tallowmere-bench)
  add_dependencies(${name} tallowmere-bench)
  target_compile_definitions(${name} PRIVATE TALLOWMERE_BENCH="$<TARGET_FILE:tallowmere-bench>")
endif()
