#include "Application.h"
#include "PlatformTests.h"
#include "Suites.h"

// The tests need the project's application object (error sink, hints).
int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    const testsupport::Suite suites[] = {
        {"ListModelTest", RunListModelTests},       {"WidgetsTest", RunWidgetsTests},
        {"ListControlsTest", RunListControlsTests}, {"ShellTest", RunShellTests},
        {"StartOptionsTest", RunStartOptionsTests},
    };
    return testsupport::RunSuites(argc, argv, suites);
}
