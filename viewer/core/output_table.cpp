// SPDX-License-Identifier: MIT
// output_table.cpp - making the outputs, from the list in output.h.
#include "output.h"

#include <algorithm>

namespace
{

using Maker = std::unique_ptr<Output> (*)(OutputSetup *);

#define VIEWER_OUTPUT_ROW(name) make_##name##_output,
constexpr Maker kMakers[] = {VIEWER_OUTPUTS(VIEWER_OUTPUT_ROW)};
#undef VIEWER_OUTPUT_ROW

} // namespace

bool make_outputs(OutputSetup *setup, Outputs *outputs)
{
    for (Maker make : kMakers) {
        std::unique_ptr<Output> output = make(setup);
        if (setup->status)
            break;
        if (output)
            outputs->push_back(std::move(output));
    }
    say_features(setup, 0); // unless an output that passes keys on has said so
    if (std::none_of(outputs->begin(), outputs->end(), [](auto &o) { return o->open(); }))
        for (auto &o : *outputs)
            o->run_alone();
    return setup->status == 0;
}
