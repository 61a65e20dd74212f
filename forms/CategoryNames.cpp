#include "forms/CategoryNames.h"

#include "common/Text.h"
#include "forms/Form_Input.h"

QString AskNewCategory() {
  QString Name;
  if (!InputName(QStringLiteral("Add a Category"),
                 QStringLiteral("Enter a name for the new category"), Name))
    return QString();
  return JoinCategory(Name);
}
