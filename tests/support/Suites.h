#pragma once

#include <cstring>
#include <span>

namespace testsupport {

// One test class of a test binary that holds several: its name, and how it runs, giving the
// number of failed test functions as QTest::qExec does.
struct Suite {
    const char* name;
    int (*run)(int argc, char** argv);
};

// The test binaries need an application object of the project's own, which QTEST_MAIN would not
// create, so their mains run the classes one after the other here. A first argument naming a class
// runs only that class, with the remaining arguments passed on to it. 0 when all passed.
inline int RunSuites(int argc, char** argv, std::span<const Suite> suites) {
    if (argc > 1) {
        for (const Suite& suite : suites) {
            if (std::strcmp(argv[1], suite.name) == 0) {
                argv[1] = argv[0];
                return suite.run(argc - 1, argv + 1) == 0 ? 0 : 1;
            }
        }
    }
    int failures = 0;
    for (const Suite& suite : suites) {
        failures += suite.run(argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace testsupport
