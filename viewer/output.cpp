// SPDX-License-Identifier: MIT
// output.cpp - what the outputs share when they are made.
#include "output.h"

#include <cstdlib>

// Helpers for the makers of outputs: they read settings from the environment and record in the
// shared OutputSetup whether the hello went out and why a maker failed. The first caller's
// features are the ones sent; later calls do nothing.
void say_features(OutputSetup *setup, int16_t features)
{
    if (setup->said_hello)
        return;
    input_hello(setup->input, features);
    setup->said_hello = true;
}

const char *setting(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}
