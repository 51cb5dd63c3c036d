#pragma once

// Each test class of the platform binary runs through one of these; the result is the number of
// failed test functions, as QTest::qExec gives it.
int RunListModelTests(int argc, char** argv);
int RunWidgetsTests(int argc, char** argv);
int RunListControlsTests(int argc, char** argv);
int RunShellTests(int argc, char** argv);
int RunStartOptionsTests(int argc, char** argv);
