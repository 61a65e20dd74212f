#include "common/Text.h"
#include "common/Dates.h"
#include "common/Globals.h"

QString CategoryFromCaption(const QString& Caption) {
  return Caption == NoCategoryCaption ? QString() : Caption;
}

int FindCategoryName(const QStringList& Names, const QString& Name) {
  for (int Index = 0; Index < Names.size(); ++Index) {
    if (Names.at(Index).compare(Name, Qt::CaseInsensitive) == 0)
      return Index;
  }
  return -1;
}

QString JoinCategory(const QString& Name) {
  QStringList Names = Settings->Categories();
  const int Existing = FindCategoryName(Names, Name);
  if (Existing >= 0)
    return Names.at(Existing);
  Names.append(Name);
  Settings->SetCategories(Names);
  return Name;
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

QString FormatText(const QString& Format, const QVariantList& Args) {
  QString Text;
  Text.reserve(Format.size());
  qsizetype Next = 0;
  for (qsizetype I = 0; I < Format.size(); ++I) {
    const QChar C = Format.at(I);
    const bool Placeholder =
        C == QLatin1Char('%') && I + 1 < Format.size() &&
        (Format.at(I + 1) == QLatin1Char('s') || Format.at(I + 1) == QLatin1Char('d'));
    if (!Placeholder) {
      Text += C;
      continue;
    }
    if (Next < Args.size())
      Text += Args.at(Next++).toString();
    ++I;
  }
  return Text;
}

QString DaysLeftText(qint64 DaysLeft) {
  if (DaysLeft == 0)
    return QStringLiteral("due today");
  if (DaysLeft == 1)
    return QStringLiteral("1 day left");
  if (DaysLeft == -1)
    return QStringLiteral("1 day overdue");
  if (DaysLeft > 0)
    return QStringLiteral("%1 days left").arg(DaysLeft);
  return QStringLiteral("%1 days overdue").arg(-DaysLeft);
}
