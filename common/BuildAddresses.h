#pragma once

#include <QString>

// The product's web page and the support mail address this build names; empty where it names
// no real one. Their own small library, so that a test can build the program with others.
QString ProductPageAddress();
QString SupportMailAddress();
