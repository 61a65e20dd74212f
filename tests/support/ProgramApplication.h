#pragma once

#include <QtTest>

#include "app/Application.h"

// QTEST_MAIN for the tests that start the main object: they run on the program's own
// application object, which tells a failure that escapes a handler as the program does.
#define TASKLUME_PROGRAM_TEST_MAIN(TestObject) \
  int main(int argc, char* argv[]) {           \
    TApplication App(argc, argv);              \
    App.setAttribute(Qt::AA_Use96Dpi, true);   \
    TestObject Test;                           \
    QTEST_SET_MAIN_SOURCE_PATH                 \
    return QTest::qExec(&Test, argc, argv);    \
  }
