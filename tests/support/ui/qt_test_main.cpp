// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every GUI test: the QApplication lives exactly as long as the tests run, so it
// is gone before the process's static objects are torn down.
#include <gtest/gtest.h>

#include "support/ui/qt_test_app.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    PrepareTestPlatform();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
