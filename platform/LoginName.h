#pragma once

#include <QString>

// The login name of the user this process runs as; empty when it cannot be read.
QString LoginName();
