#include <QtTest>
#include <clocale>

#include "common/Dates.h"
#include "common/Globals.h"
#include "common/Text.h"

namespace {
// 31 December 2005, a Saturday.
const qint32 NewYearsEve2005 = 38717;

// The regional settings the C library really runs under (the application object took them from
// the environment); "C" when the locale named there is not installed.
QByteArray CLibraryLocale() { return std::setlocale(LC_ALL, nullptr); }

bool IsGerman() { return QLocale::system().language() == QLocale::German; }
}  // namespace

// Runs under the C locale and again under German regional settings (see CMakeLists.txt).
class TestText : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QCOMPARE(QDate(1899, 12, 30).addDays(NewYearsEve2005), QDate(2005, 12, 31));
  }

  // Qt takes the names from the environment alone; a locale the system lacks would let the German
  // run pass on the C rows, or on names the rest of the system does not use.
  void regionalSettingsAreInstalled() {
    const QByteArray Asked = qgetenv("LC_ALL");
    if (!Asked.isEmpty())
      QCOMPARE(CLibraryLocale(), Asked);
    const QByteArray Language = qgetenv("TASKLUME_TEST_LANGUAGE");
    if (!Language.isEmpty())
      QCOMPARE(QLocale::system().name().left(2).toLatin1(), Language);
    QCOMPARE(IsGerman(), CLibraryLocale().startsWith("de_"));
  }

  void formatDayWith_data() {
    QTest::addColumn<QString>("Pattern");
    QTest::addColumn<int>("Day");
    QTest::addColumn<QString>("InC");
    QTest::addColumn<QString>("InGerman");
    const int D = NewYearsEve2005;
    QTest::newRow("default pattern") << "mm/dd/yy" << D << "12/31/05"
                                     << "12.31.05";
    QTest::newRow("four-digit year") << "dd/mm/yyyy" << D << "31/12/2005"
                                     << "31.12.2005";
    QTest::newRow("no leading zeros") << "d/m/y" << D + 5 << "5/1/06"
                                      << "5.1.06";
    QTest::newRow("letters in either case") << "DD-Mm-YYyy" << D << "31-12-2005"
                                            << "31-12-2005";
    QTest::newRow("short month name") << "dd mmm" << D << "31 Dec"
                                      << "31 Dez.";
    QTest::newRow("long month name") << "mmmmmm" << D << "December"
                                     << "Dezember";
    QTest::newRow("weekday names") << "ddd dddd" << D << "Sat Saturday"
                                   << "Sa. Samstag";
    QTest::newRow("short date") << "ddddd" << D << "31 Dec 2005"
                                << "31.12.05";
    QTest::newRow("long date") << "dddddd" << D << "Saturday, 31 December 2005"
                               << "Samstag, 31. Dezember 2005";
    QTest::newRow("quoted text") << "'dd'dd \"m/y\"" << D << "dd31 m/y"
                                 << "dd31 m/y";
    QTest::newRow("unterminated quote") << "yy 'abc" << D << "05 abc"
                                        << "05 abc";
    QTest::newRow("other characters copied") << "d.m, x#" << D << "31.12, x#"
                                             << "31.12, x#";
    QTest::newRow("time elements at midnight") << "hh:nn:ss.zzz" << D << "00:00:00.000"
                                               << "00:00:00.000";
    QTest::newRow("m after h is minutes") << "h:mm d/m" << D << "0:00 31/12"
                                          << "0:00 31.12";
    QTest::newRow("twelve-hour clock") << "hh am/pm A/P" << D << "12 am A"
                                       << "12 am A";
    QTest::newRow("day before day zero") << "dd/mm/yyyy" << -1 << "29/12/1899"
                                         << "29.12.1899";
    QTest::newRow("empty pattern") << "" << D << ""
                                   << "";
  }

  void formatDayWith() {
    QFETCH(QString, Pattern);
    QFETCH(int, Day);
    QFETCH(QString, InC);
    QFETCH(QString, InGerman);
    QCOMPARE(FormatDayWith(Day, Pattern), IsGerman() ? InGerman : InC);
  }

  void formatDayUsesTheSetting() {
    Settings = std::make_unique<TSettings>(QString());
    Settings->SetDateFormat(QStringLiteral("yyyy"));
    QCOMPARE(FormatDay(NewYearsEve2005), QStringLiteral("2005"));
    Settings.reset();
  }

  // While the user never chose a pattern, the default one takes the regional order of day,
  // month and year; a pattern the user chose stays, the default one too.
  void defaultDateFollowsTheRegionalOrder() {
    QTemporaryDir Dir;
    UserDir = Dir.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    const qint32 Day = qint32(QDate(1899, 12, 30).daysTo(QDate(2027, 1, 3)));
    QCOMPARE(Settings->DateFormat(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(FormatDay(Day), IsGerman() ? QStringLiteral("03.01.27") : QStringLiteral("01/03/27"));
    ChooseDateFormat(QStringLiteral("mm/dd/yy"));
    QCOMPARE(DateFormatInUse(), QStringLiteral("mm/dd/yy"));
    QCOMPARE(FormatDay(Day), IsGerman() ? QStringLiteral("01.03.27") : QStringLiteral("01/03/27"));
    // The choice is kept beside pref.cfg, whose format stays as it was.
    Settings->Save();
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    Settings->Load();
    QCOMPARE(DateFormatInUse(), QStringLiteral("mm/dd/yy"));
    ChooseDateFormat(QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(FormatDay(Day), QStringLiteral("2027-01-03"));
    Settings.reset();
    UserDir.clear();
  }

  void categoryFromCaption_data() {
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<QString>("Category");
    QTest::newRow("none") << "(none)"
                          << "";
    QTest::newRow("other capitals") << "(None)"
                                    << "(None)";
    QTest::newRow("name") << "Work"
                          << "Work";
  }

  void categoryFromCaption() {
    QFETCH(QString, Caption);
    QTEST(CategoryFromCaption(Caption), "Category");
  }

  void trimText() {
    QCOMPARE(TrimText(QStringLiteral("\t\r\n \x01 a b \x1f ")), QStringLiteral("a b"));
    QCOMPARE(TrimText(QStringLiteral(" \u00a0x\u00a0 ")), QStringLiteral("\u00a0x\u00a0"));
    QCOMPARE(TrimText(QStringLiteral("   ")), QString());
  }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
