#pragma once
// What loader_test.cpp takes from POSIX and mingw-w64 lacks. The case that
// asks is left out on Windows, where no user is exempt from permissions the
// way root is.
inline int geteuid() { return 1000; }
