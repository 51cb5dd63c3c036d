#pragma once

// Each test class of the window binary runs through one of these; the result is the number of
// failed test functions, as QTest::qExec gives it.
int RunFormTests(int argc, char** argv);
int RunAccessTests(int argc, char** argv);
