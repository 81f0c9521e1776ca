# Root writes everywhere: the test runs again as an unprivileged user, for
# whom a directory may refuse a change.
add_unprivileged_test(${name} testRunNamesWhatRealRunDoes testRunNamesWhatRealRunDoesOnRandomTrees)
