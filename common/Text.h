#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Texts as the program shows and compares them (Text.cpp).

inline const QString NoCategoryCaption = QStringLiteral("(none)");  // the category named by none
QString MenuText(const QString& Caption);  // shown as typed, "&" being no shortcut marker
QString CategoryFromCaption(const QString& Caption);
// The user's category names are unique without regard to letter case; these helpers keep it so.
// Index of the entry equal to Name without regard to letter case, or -1.
int FindCategoryName(const QStringList& Names, const QString& Name);
// Name as Settings lists it: a name listed in other letter case comes back as listed, a new one
// joins the list.
QString JoinCategory(const QString& Name);
QString TrimText(const QString& Text);
QString FormatText(const QString& Format, const QVariantList& Args);  // "%s" and "%d" in order
