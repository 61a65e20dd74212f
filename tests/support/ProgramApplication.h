#pragma once

#include <QtTest>

#include "app/Application.h"

// QTEST_MAIN for the tests that start the main object: they run on the program's own
// application object, which tells a failure that escapes a handler as the program does.
#define TASKLUME_PROGRAM_TEST_MAIN(TestObject) \
  QTEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(TApplication) QTEST_DISABLE_KEYPAD_NAVIGATION)
