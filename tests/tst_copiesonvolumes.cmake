# An engine test: it runs again in the sanitizer build of ./test.sh.
set_property(TEST ${name} APPEND PROPERTY LABELS engine)
add_dependencies(engine_tests ${name})
