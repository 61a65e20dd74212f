#pragma once

#include <QString>

// Shows a page of the HTML manual at an anchor in the program's one help window.
void ShowHelpPage(const QString& Path, const QString& Anchor);
