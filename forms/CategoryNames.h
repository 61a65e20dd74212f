#pragma once

#include <QString>
#include <QStringList>

// The user's category names are unique without regard to letter case; these helpers keep it so.

// Index of the entry equal to Name without regard to letter case, or -1.
int FindCategoryName(const QStringList& Names, const QString& Name);
// Asks for a new category name ("Add a new category"); a name already listed in other letter case
// comes back as listed and adds nothing. Empty when the user cancelled.
QString AskNewCategory();
