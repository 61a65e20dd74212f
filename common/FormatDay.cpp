// Day numbers written with the user's date pattern. The pattern language is the one the
// settings file has always stored (d, m, y runs, quoted text, time elements), so patterns typed
// by users keep their meaning; names and separators come from the system locale.
#include "common/Dates.h"
#include "common/Globals.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "model/AtomicFile.h"

namespace {

QString Padded(int Number, int Digits) {
  return QStringLiteral("%1").arg(Number, Digits, 10, QLatin1Char('0'));
}

// The separator the locale's short date format uses; "/" where it has none (C locale).
QString DateSeparator(const QLocale& Locale) {
  const QString Format = Locale.dateFormat(QLocale::ShortFormat);
  for (const QChar C : Format) {
    if (!C.isLetterOrNumber() && !C.isSpace() && C != QLatin1Char('\'') && C != QLatin1Char(','))
      return QString(C);
  }
  return QStringLiteral("/");
}

QString TimeText(const QLocale& Locale, QLocale::FormatType Type) {
  // Qt's long time format ends with the time zone, which a midnight without a zone lacks.
  QString Format = Locale.timeFormat(Type);
  Format.remove(QLatin1Char('t'));
  return QTime(0, 0).toString(Format.trimmed());
}

bool StartsWithNoCase(QStringView Text, QLatin1StringView Prefix) {
  return Text.startsWith(Prefix, Qt::CaseInsensitive);
}

// Whether the pattern shows AM/PM anywhere outside quotes: then hours run on a 12-hour clock.
bool UsesTwelveHourClock(const QString& Pattern) {
  QChar Quote;
  for (qsizetype I = 0; I < Pattern.size(); ++I) {
    const QChar C = Pattern.at(I);
    if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
    } else if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
      Quote = C;
    } else if (C.toLower() == QLatin1Char('a')) {
      const QStringView Rest = QStringView(Pattern).mid(I);
      if (StartsWithNoCase(Rest, QLatin1StringView("am/pm")) ||
          StartsWithNoCase(Rest, QLatin1StringView("a/p")) ||
          StartsWithNoCase(Rest, QLatin1StringView("ampm")))
        return true;
    }
  }
  return false;
}

class TDayFormatter {
public:
  TDayFormatter(qint32 Day, const QString& Pattern)
      : m_Date(DayZero.addDays(Day)),
        m_Pattern(Pattern),
        m_TwelveHourClock(UsesTwelveHourClock(Pattern)) {}

  QString Run() {
    while (m_Pos < m_Pattern.size())
      Step();
    return m_Out;
  }

private:
  // Length of the run of the same letter (either case) starting at the current position.
  int RunLength() const {
    const QChar Letter = m_Pattern.at(m_Pos).toLower();
    qsizetype End = m_Pos;
    while (End < m_Pattern.size() && m_Pattern.at(End).toLower() == Letter)
      ++End;
    return int(End - m_Pos);
  }

  void Step() {
    const QChar C = m_Pattern.at(m_Pos);
    const char Letter = C.toLower().toLatin1();
    if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
      CopyQuoted(C);
      return;
    }
    if (C == QLatin1Char('/')) {
      m_Out += DateSeparator(m_Locale);
      ++m_Pos;
      return;
    }
    if (Letter == 'a' && AmPm())
      return;
    if (Letter != 'd' && Letter != 'm' && Letter != 'y' && Letter != 'h' && Letter != 'n' &&
        Letter != 's' && Letter != 'z' && Letter != 't') {
      m_Out += C;
      ++m_Pos;
      if (C.isLetter())
        m_AfterHour = false;
      return;
    }
    const int Count = RunLength();
    m_Pos += Count;
    Element(Letter, Count);
    m_AfterHour = Letter == 'h';
  }

  void Element(char Letter, int Count) {
    switch (Letter) {
      case 'd':
        DayElement(Count);
        break;
      case 'm':
        MonthElement(Count);
        break;
      case 'y':
        m_Out += Count <= 2 ? Padded(m_Date.year() % 100, 2) : Padded(m_Date.year(), 4);
        break;
      case 'h':
        m_Out += Padded(m_TwelveHourClock ? 12 : 0, Count >= 2 ? 2 : 1);
        break;
      case 'n':
      case 's':
        m_Out += Padded(0, Count >= 2 ? 2 : 1);
        break;
      case 'z':
        m_Out += Padded(0, Count >= 3 ? 3 : 1);
        break;
      case 't':
        m_Out += TimeText(m_Locale, Count == 1 ? QLocale::ShortFormat : QLocale::LongFormat);
        break;
    }
  }

  void DayElement(int Count) {
    switch (Count) {
      case 1:
      case 2:
        m_Out += Padded(m_Date.day(), Count);
        break;
      case 3:
        m_Out += m_Locale.dayName(m_Date.dayOfWeek(), QLocale::ShortFormat);
        break;
      case 4:
        m_Out += m_Locale.dayName(m_Date.dayOfWeek(), QLocale::LongFormat);
        break;
      case 5:
        m_Out += m_Locale.toString(m_Date, QLocale::ShortFormat);
        break;
      default:
        m_Out += m_Locale.toString(m_Date, QLocale::LongFormat);
        break;
    }
  }

  void MonthElement(int Count) {
    // Right after an hour, m means minutes (as in "hh:mm"); midnight has none.
    if (m_AfterHour && Count <= 2)
      m_Out += Padded(0, Count);
    else if (Count <= 2)
      m_Out += Padded(m_Date.month(), Count);
    else
      m_Out += m_Locale.monthName(m_Date.month(),
                                  Count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
  }

  void CopyQuoted(QChar Quote) {
    const qsizetype End = m_Pattern.indexOf(Quote, m_Pos + 1);
    const qsizetype Stop = End < 0 ? m_Pattern.size() : End;
    m_Out += QStringView(m_Pattern).mid(m_Pos + 1, Stop - m_Pos - 1);
    m_Pos = End < 0 ? Stop : End + 1;
  }

  // AM/PM markers keep the letter case the pattern uses; midnight is before noon.
  bool AmPm() {
    const QStringView Rest = QStringView(m_Pattern).mid(m_Pos);
    if (StartsWithNoCase(Rest, QLatin1StringView("am/pm"))) {
      m_Out += Rest.first(2);
      m_Pos += 5;
    } else if (StartsWithNoCase(Rest, QLatin1StringView("a/p"))) {
      m_Out += Rest.first(1);
      m_Pos += 3;
    } else if (StartsWithNoCase(Rest, QLatin1StringView("ampm"))) {
      m_Out += m_Locale.amText();
      m_Pos += 4;
    } else {
      return false;
    }
    return true;
  }

  const QLocale m_Locale = QLocale::system();
  const QDate m_Date;
  const QString& m_Pattern;
  const bool m_TwelveHourClock;
  qsizetype m_Pos = 0;
  bool m_AfterHour = false;
  QString m_Out;
};

}  // namespace

QString FormatDayWith(qint32 Day, const QString& Pattern) {
  return TDayFormatter(Day, Pattern).Run();
}

namespace {

// Beside pref.cfg: the user chose the date pattern pref.cfg holds, even where it is the default.
const QString DateFormatRecord = QStringLiteral("dateformat.flag");

bool IsDateFormatChosen() { return QFileInfo::exists(UserDir + DateFormatRecord); }

// The default pattern's two-digit day and month, and the year as the regional settings write
// it, in the order their short date format has them; the C locale keeps the default itself.
QString LocaleDateFormat(const QString& Default) {
  const QLocale Locale = QLocale::system();
  if (Locale.language() == QLocale::C)
    return Default;
  const QString Format = Locale.dateFormat(QLocale::ShortFormat);
  QList<std::pair<qsizetype, QString>> Elements{
      {Format.indexOf(QLatin1Char('d')), QStringLiteral("dd")},
      {Format.indexOf(QLatin1Char('M')), QStringLiteral("mm")},
      {Format.indexOf(QLatin1Char('y')),
       Format.contains(QStringLiteral("yyyy")) ? QStringLiteral("yyyy") : QStringLiteral("yy")}};
  for (const auto& Element : std::as_const(Elements))
    if (Element.first < 0)
      return Default;
  std::sort(Elements.begin(), Elements.end());
  return Elements[0].second + QLatin1Char('/') + Elements[1].second + QLatin1Char('/') +
         Elements[2].second;
}

}  // namespace

QString DateFormatInUse() {
  const QString& Stored = Settings->DateFormat();
  if (Stored != TSettings::DefaultDateFormat)
    return Stored;
  const QString Regional = LocaleDateFormat(Stored);
  return Regional == Stored || IsDateFormatChosen() ? Stored : Regional;
}

void ChooseDateFormat(const QString& Pattern) {
  Settings->SetDateFormat(Pattern);
  const QString Record = UserDir + DateFormatRecord;
  QString ErrorText;
  if (!WriteFileAtomically(Record, "1\n", ErrorText))
    throw std::runtime_error(
        QStringLiteral("Unable to write to %1: %2").arg(Record, ErrorText).toStdString());
}

QString FormatDay(qint32 Day) { return FormatDayWith(Day, DateFormatInUse()); }
