#pragma once

// The test classes of the window binary besides FormTests; each returns the number of failed
// test functions, as QTest::qExec gives it.
int RunNavigationTests(int argc, char** argv);
int RunAccessTests(int argc, char** argv);
