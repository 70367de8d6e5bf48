#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tarnwick::test {

// Names a TEST_P row after its `what` field, with every character that GoogleTest
// does not allow in a test name replaced by '_'.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        std::string name = row.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

}  // namespace tarnwick::test
