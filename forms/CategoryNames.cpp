#include "forms/CategoryNames.h"

#include "common/Common.h"
#include "forms/Form_Input.h"

int FindCategoryName(const QStringList& Names, const QString& Name) {
  for (int Index = 0; Index < Names.size(); ++Index) {
    if (Names.at(Index).compare(Name, Qt::CaseInsensitive) == 0)
      return Index;
  }
  return -1;
}

QString AskNewCategory() {
  QString Name;
  if (!InputName(QStringLiteral("Add a Category"), QStringLiteral("Enter a name for the new category"), Name))
    return QString();
  QStringList Names = Settings->Categories();
  const int Existing = FindCategoryName(Names, Name);
  if (Existing >= 0)
    return Names.at(Existing);
  Names.append(Name);
  Settings->SetCategories(Names);
  return Name;
}
