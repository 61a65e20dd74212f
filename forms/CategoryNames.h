#pragma once

#include <QString>

// Asks for a new category name ("Add a new category"); a name already listed in other letter case
// comes back as listed and adds nothing. Empty when the user cancelled.
QString AskNewCategory();
