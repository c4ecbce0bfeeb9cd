// SPDX-License-Identifier: GPL-3.0-or-later
// Readable names for the cases of a parameterised test, so `ctest -R` can pick one: the case
// type carries a `name` (letters, digits and underscores only) and the suite is instantiated
// with CaseName as its name generator.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};
