#include "common/Common.h"

QString CategoryFromCaption(const QString& Caption) {
  return Caption == NoCategoryCaption ? QString() : Caption;
}

QString MenuText(const QString& Caption) {
  QString Text = Caption;
  return Text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString TrimText(const QString& Text) {
  const auto IsBlank = [](QChar C) { return C.unicode() <= 32; };
  qsizetype Begin = 0;
  qsizetype End = Text.size();
  while (Begin < End && IsBlank(Text.at(Begin)))
    ++Begin;
  while (End > Begin && IsBlank(Text.at(End - 1)))
    --End;
  return Text.mid(Begin, End - Begin);
}
