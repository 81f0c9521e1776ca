# The made failures come from tests/faultshim, linked into the program (its
# functions stand in for the C library's) and preloaded into the benchmark.
target_link_libraries(${name} PRIVATE faultshim)
target_compile_definitions(${name} PRIVATE
  BENCH_PROGRAM="$<TARGET_FILE:tallowmere-bench>"
  FAULTSHIM_LIBRARY="$<TARGET_FILE:faultshim>")
add_dependencies(${name} tallowmere-bench)
