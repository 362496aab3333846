// SPDX-License-Identifier: MIT
// main.cpp - the test-pattern program: no arguments, no output, status 0.
#include "testpattern.h"

int main()
{
    run_test_pattern();
    return 0;
}
