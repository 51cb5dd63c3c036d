#include "Application.h"
#include "PlatformTests.h"

#include <cstring>

namespace {

struct Suite {
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Suite Suites[] = {
    {"ListModelTest", RunListModelTests},
    {"WidgetsTest", RunWidgetsTests},
    {"ListControlsTest", RunListControlsTests},
    {"ShellTest", RunShellTests},
    {"StartOptionsTest", RunStartOptionsTests},
};

} // namespace

// The tests need the project's application object (error sink, hints), which QTEST_MAIN would not
// create, so the test classes are run one after the other here. A first argument naming a class
// runs only that class, with the remaining arguments passed on to it.
int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    if (argc > 1) {
        for (const Suite& suite : Suites) {
            if (std::strcmp(argv[1], suite.name) == 0) {
                argv[1] = argv[0];
                return suite.run(argc - 1, argv + 1) == 0 ? 0 : 1;
            }
        }
    }
    int failures = 0;
    for (const Suite& suite : Suites) {
        failures += suite.run(argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
