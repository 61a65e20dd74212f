#include "model/Class_Settings.h"
#include "model/ReminderSettings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>
#include <memory>
#include <optional>
#include <stdexcept>

#include "support/Files.h"
#include "support/OddFiles.h"
#include "support/Unprivileged.h"

using namespace Qt::StringLiterals;

namespace {

// Set in the child this test starts to kill it in the middle of a save: the file to save to.
constexpr char SaveLoopVariable[] = "TASKLUME_TEST_SAVE_LOOP";

QByteArray Fixture(const char* Name) {
  return ReadBytes(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(Name));
}

QByteArray DefaultText() { return Fixture("settings_default.cfg"); }

// "Name = value" of one stored property, continuation and list lines included; empty when the
// property is not stored.
QByteArray StoredProperty(const QByteArray& Text, const QByteArray& Name) {
  const QByteArray Start = "\r\n  " + Name + " = ";
  qsizetype From = Text.indexOf(Start);
  if (From < 0)
    return {};
  From += 4;
  qsizetype To = From;
  while ((To = Text.indexOf("\r\n", To)) >= 0 && Text.mid(To + 2, 3) == "   ")
    To += 2;
  return Text.mid(From, To - From);
}

QByteArray WithProperties(const QByteArray& Lines) {
  return "object TSettings\r\n" + Lines + "\r\nend\r\n";
}

// Two versions of the settings that the killed child alternates between, large enough that the
// child spends nearly all its time inside Save, where the kill then lands.
void MakeSaveLoopVersion(TSettings& Settings, int Version) {
  QStringList Categories;
  for (int Index = 0; Index < 3000 + Version * 1000; ++Index)
    Categories += QStringLiteral("Version %1 category %2 with a name long enough to wrap")
                      .arg(Version)
                      .arg(Index);
  Settings.SetCategories(Categories);
  Settings.SetListWidth(300 + Version);
}

QByteArray SaveLoopText(const QString& Path, int Version) {
  TSettings Settings(Path);
  MakeSaveLoopVersion(Settings, Version);
  return Settings.SaveToText();
}

[[noreturn]] void SaveUntilKilled(const QString& Path) {
  TSettings Versions[] = {TSettings(Path), TSettings(Path)};
  MakeSaveLoopVersion(Versions[0], 0);
  MakeSaveLoopVersion(Versions[1], 1);
  for (int Round = 0;; ++Round) {
    Versions[Round % 2].Save();
    fputs("saved\n", stdout);
    fflush(stdout);
  }
}

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void init();

  void defaultText();
  void twoCategoriesText();
  void everyPropertyRoundTrips();
  void colors_data();
  void colors();
  void charsets_data();
  void charsets();
  void reals_data();
  void reals();
  void fonts_data();
  void fonts();
  void strings_data();
  void strings();
  void stringLists();
  void notStoredValuesComeBackAsDefaults();
  void reloadKeepsOwnChangesTheFileDidNotMake();
  void announcesEachPropertyThatChanged();

  void readerTolerance_data();
  void readerTolerance();
  void stopsAtFirstBadProperty_data();
  void stopsAtFirstBadProperty();
  void brokenFixtures_data();
  void brokenFixtures();
  void textNotOfTheFormChangesNothing_data();
  void textNotOfTheFormChangesNothing();
  void unreadableFileChangesNothing();
  void unreadableFileIsNotSavedOver_data();
  void unreadableFileIsNotSavedOver();
  void windows1252FileKeepsItsLetters();

  void saveFailure_data();
  void saveFailure();
  void killedSaveLeavesAWholeFile();

  void reminderChoiceRead_data();
  void reminderChoiceRead();
  void reminderChoiceSaveKeepsTheRest_data();
  void reminderChoiceSaveKeepsTheRest();
  void reminderChoiceSaveFailure_data();
  void reminderChoiceSaveFailure();
  void hugeReminderFileIsNeitherReadNorSavedOver();

private:
  QString Path(const QString& Name = QStringLiteral("pref.cfg")) const {
    return m_Dir->filePath(Name);
  }
  // Saves Settings to its file and reads it into a fresh object, as a restart does.
  std::unique_ptr<TSettings> Reloaded(TSettings& Settings) const;

  std::unique_ptr<QTemporaryDir> m_Home;  // made after the child check: a killed child leaves none
  std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestSettings::initTestCase() {
  if (qEnvironmentVariableIsSet(SaveLoopVariable))
    SaveUntilKilled(qEnvironmentVariable(SaveLoopVariable));
  m_Home = std::make_unique<QTemporaryDir>();
  QVERIFY(m_Home->isValid());
  qputenv("HOME", QFile::encodeName(m_Home->path()));
  QStandardPaths::setTestModeEnabled(true);
}

void TestSettings::init() {
  m_Dir = std::make_unique<QTemporaryDir>(m_Home->filePath(QStringLiteral("XXXXXX")));
  QVERIFY(m_Dir->isValid());
}

std::unique_ptr<TSettings> TestSettings::Reloaded(TSettings& Settings) const {
  Settings.Save();
  auto Fresh = std::make_unique<TSettings>(Settings.FileName());
  Fresh->Load();
  return Fresh;
}

// Each property that takes a new value is announced once, whoever set it: a setter, a reload of
// what another program changed; a value set again is no news.
void TestSettings::announcesEachPropertyThatChanged() {
  TSettings Settings(Path());
  QSignalSpy Changed(&Settings, &TSettings::PropertyChanged);
  const auto Names = [&Changed] {
    QStringList Found;
    for (const QList<QVariant>& Signal : std::as_const(Changed))
      Found << Signal.at(0).toString();
    Changed.clear();
    return Found;
  };
  Settings.SetListWidth(Settings.ListWidth());
  Settings.SetTitleFont(Settings.TitleFont());
  QCOMPARE(Names(), QStringList());
  TFont Bigger = Settings.TitleFont();
  Bigger.Height -= 2;
  Settings.SetListWidth(300);
  Settings.SetTitleFont(Bigger);
  Settings.SetCategories({QStringLiteral("Home")});
  QCOMPARE(Names(), (QStringList{QStringLiteral("ListWidth"), QStringLiteral("TitleFont"),
                                 QStringLiteral("Categories")}));
  Settings.Save();
  TSettings Other(Path());
  Other.Load();
  Other.SetDueDays(9);
  Other.Save();
  Names();
  Settings.Reload();
  QCOMPARE(Names(), QStringList{QStringLiteral("DueDays")});
}

void TestSettings::defaultText() {
  TSettings Settings(Path());
  Settings.Load();  // the first start: no file yet
  Settings.Save();
  QCOMPARE(ReadBytes(Path()), DefaultText());
}

void TestSettings::twoCategoriesText() {
  TSettings Settings(Path());
  Settings.SetCategories({QStringLiteral("Home"), QStringLiteral("Work")});
  Settings.Save();
  QCOMPARE(ReadBytes(Path()), Fixture("settings_two_categories.cfg"));
  QCOMPARE(Reloaded(Settings)->Categories(), Settings.Categories());
}

// Distinct values everywhere, so a line wired to the wrong property cannot go unnoticed.
void TestSettings::everyPropertyRoundTrips() {
  TSettings Settings(Path());
  Settings.SetBorderColor(0x010203);
  Settings.SetBkColor(0x040506);
  Settings.SetHighlightColor(0x070809);
  Settings.SetBorderWidth(11);
  Settings.SetListWidth(512);
  Settings.SetItemSpace(13);
  Settings.SetLineSpace(14);
  Settings.SetTransparency(15);
  Settings.SetDisplayExtraInfo(false);
  const TFont Title{QStringLiteral("Title Face"), -21, 0x0A0B0C, fsItalic, 161, fpFixed};
  const TFont Item{QStringLiteral("Item Face"), -22, 0x0D0E0F, fsUnderline, 162, fpVariable};
  const TFont Extra{QStringLiteral("Extra Face"), 23, 0x101112, fsStrikeOut, 177, fpDefault};
  Settings.SetTitleFont(Title);
  Settings.SetItemFont(Item);
  Settings.SetExtraFont(Extra);
  Settings.SetX(0.25);
  Settings.SetY(0.75);
  Settings.SetCurCategory(QStringLiteral("Work"));
  Settings.SetCategories({QStringLiteral("Home"), QStringLiteral("Work")});
  Settings.SetAutoRun(false);
  Settings.SetAutoHighlight(false);
  Settings.SetDisplayList(false);
  Settings.SetDueDays(24);
  Settings.SetAddToFront(true);
  Settings.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
  Settings.SetClmWidths({QStringLiteral("100"), QStringLiteral("200")});
  Settings.SetTipIndex(25);
  Settings.SetWindowsBk(QStringLiteral("/home/ann/windows.png"));
  Settings.SetActiveBk(QStringLiteral("/home/ann/active.png"));

  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  QCOMPARE(Back.BorderColor(), 0x010203);
  QCOMPARE(Back.BkColor(), 0x040506);
  QCOMPARE(Back.HighlightColor(), 0x070809);
  QCOMPARE(Back.BorderWidth(), 11);
  QCOMPARE(Back.ListWidth(), 512);
  QCOMPARE(Back.ItemSpace(), 13);
  QCOMPARE(Back.LineSpace(), 14);
  QCOMPARE(Back.Transparency(), 15);
  QCOMPARE(Back.DisplayExtraInfo(), false);
  QCOMPARE(Back.TitleFont(), Title);
  QCOMPARE(Back.ItemFont(), Item);
  QCOMPARE(Back.ExtraFont(), Extra);
  QCOMPARE(Back.X(), 0.25);
  QCOMPARE(Back.Y(), 0.75);
  QCOMPARE(Back.CurCategory(), Settings.CurCategory());
  QCOMPARE(Back.Categories(), Settings.Categories());
  QCOMPARE(Back.AutoRun(), false);
  QCOMPARE(Back.AutoHighlight(), false);
  QCOMPARE(Back.DisplayList(), false);
  QCOMPARE(Back.DueDays(), 24);
  QCOMPARE(Back.AddToFront(), true);
  QCOMPARE(Back.DateFormat(), Settings.DateFormat());
  QCOMPARE(Back.ClmWidths(), Settings.ClmWidths());
  QCOMPARE(Back.TipIndex(), 25);
  QCOMPARE(Back.WindowsBk(), Settings.WindowsBk());
  QCOMPARE(Back.ActiveBk(), Settings.ActiveBk());
}

void TestSettings::colors_data() {
  QTest::addColumn<TColor>("color");
  QTest::addColumn<QByteArray>("stored");
  QTest::newRow("clRed") << TColor(0x0000FF) << QByteArray("clRed");
  QTest::newRow("clBlack") << TColor(0) << QByteArray("clBlack");
  QTest::newRow("clMedGray") << TColor(0xA4A0A0) << QByteArray("clMedGray");
  QTest::newRow("clMoneyGreen") << TColor(0xC0DCC0) << QByteArray("clMoneyGreen");
  QTest::newRow("unnamed $0080FF") << TColor(0x0080FF) << QByteArray("33023");
  QTest::newRow("unnamed 1") << TColor(1) << QByteArray("1");
  QTest::newRow("clScrollBar") << TColors::SystemColorBase << QByteArray("clScrollBar");
  QTest::newRow("clWindow") << (TColors::SystemColorBase | 5) << QByteArray("clWindow");
  QTest::newRow("clMenuBar") << (TColors::SystemColorBase | 30) << QByteArray("clMenuBar");
  QTest::newRow("unnamed system colour 25")
      << (TColors::SystemColorBase | 25) << QByteArray("-16777191");
  QTest::newRow("clNone") << TColors::clNone << QByteArray("clNone");
  QTest::newRow("clDefault") << TColors::clDefault << QByteArray("clDefault");
}

void TestSettings::colors() {
  QFETCH(TColor, color);
  QFETCH(QByteArray, stored);
  TSettings Settings(Path());
  Settings.SetBkColor(color);
  TFont Font = Settings.ExtraFont();
  Font.Color = color;
  Settings.SetExtraFont(Font);
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  QCOMPARE(StoredProperty(ReadBytes(Path()), "BkColor"), "BkColor = " + stored);
  QCOMPARE(StoredProperty(ReadBytes(Path()), "ExtraFont.Color"), "ExtraFont.Color = " + stored);
  QCOMPARE(Back.BkColor(), color);
  QCOMPARE(Back.ExtraFont().Color, color);
}

void TestSettings::charsets_data() {
  QTest::addColumn<int>("charset");
  QTest::addColumn<QByteArray>("stored");
  QTest::newRow("ANSI") << 0 << QByteArray("ANSI_CHARSET");
  QTest::newRow("DEFAULT") << 1 << QByteArray("DEFAULT_CHARSET");
  QTest::newRow("MAC") << 77 << QByteArray("MAC_CHARSET");
  QTest::newRow("RUSSIAN") << 204 << QByteArray("RUSSIAN_CHARSET");
  QTest::newRow("EASTEUROPE") << 238 << QByteArray("EASTEUROPE_CHARSET");
  QTest::newRow("OEM") << 255 << QByteArray("OEM_CHARSET");
  QTest::newRow("unnamed 3") << 3 << QByteArray("3");
  QTest::newRow("unnamed 100") << 100 << QByteArray("100");
}

void TestSettings::charsets() {
  QFETCH(int, charset);
  QFETCH(QByteArray, stored);
  TSettings Settings(Path());
  TFont Font = Settings.TitleFont();
  Font.Charset = charset;
  Settings.SetTitleFont(Font);
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  QCOMPARE(StoredProperty(ReadBytes(Path()), "TitleFont.Charset"), "TitleFont.Charset = " + stored);
  QCOMPARE(Back.TitleFont(), Font);
}

void TestSettings::reals_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<double>("readBack");
  QTest::newRow("0.630597") << 0.630597 << QByteArray("0.630597000000000000") << 0.630597;
  QTest::newRow("one half") << 0.5 << QByteArray("0.500000000000000000") << 0.5;
  QTest::newRow("one") << 1.0 << QByteArray("1.000000000000000000") << 1.0;
  QTest::newRow("negative") << -0.25 << QByteArray("-0.250000000000000000") << -0.25;
  QTest::newRow("binary tail dropped") << 0.1 + 0.2 << QByteArray("0.300000000000000000") << 0.3;
  QTest::newRow("one third") << 1.0 / 3 << QByteArray("0.333333333333333300") << 0.3333333333333333;
  QTest::newRow("above one") << 123456.789 << QByteArray("123456.789000000000000000") << 123456.789;
  QTest::newRow("small, 16 digits")
      << 0.00123456789012345678 << QByteArray("0.001234567890123457") << 0.001234567890123457;
  QTest::newRow("small, 18 decimals")
      << 1.2345678901234567e-5 << QByteArray("0.000012345678901235") << 0.000012345678901235;
  QTest::newRow("large") << 1e20 << QByteArray("100000000000000000000.000000000000000000") << 1e20;
  // Not zero, so stored; it reads back as 0 (the panel at the edge) rather than the default.
  QTest::newRow("below the last decimal") << 1e-20 << QByteArray("0.000000000000000000") << 0.0;
}

void TestSettings::reals() {
  QFETCH(double, value);
  QFETCH(QByteArray, stored);
  QFETCH(double, readBack);
  TSettings Settings(Path());
  Settings.SetX(value);
  Settings.SetY(-value);
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  QCOMPARE(StoredProperty(ReadBytes(Path()), "X"), "X = " + stored);
  QCOMPARE(Back.X(), readBack);
  QCOMPARE(Back.Y(), -readBack);
}

void TestSettings::fonts_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<int>("pitch");
  QTest::addColumn<QByteArray>("stored");
  QTest::newRow("no style, default pitch")
      << 0 << int(fpDefault) << QByteArray("ItemFont.Style = []");
  QTest::newRow("bold") << int(fsBold) << int(fpDefault) << QByteArray("ItemFont.Style = [fsBold]");
  QTest::newRow("italic, variable")
      << int(fsItalic) << int(fpVariable)
      << QByteArray("ItemFont.Pitch = fpVariable\r\n  ItemFont.Style = [fsItalic]");
  QTest::newRow("underline, fixed")
      << int(fsUnderline) << int(fpFixed)
      << QByteArray("ItemFont.Pitch = fpFixed\r\n  ItemFont.Style = [fsUnderline]");
  QTest::newRow("strike-out") << int(fsStrikeOut) << int(fpDefault)
                              << QByteArray("ItemFont.Style = [fsStrikeOut]");
  QTest::newRow("italic and strike-out") << int(fsItalic | fsStrikeOut) << int(fpDefault)
                                         << QByteArray("ItemFont.Style = [fsItalic, fsStrikeOut]");
  QTest::newRow("every style")
      << int(fsBold | fsItalic | fsUnderline | fsStrikeOut) << int(fpFixed)
      << QByteArray(
             "ItemFont.Pitch = fpFixed\r\n"
             "  ItemFont.Style = [fsBold, fsItalic, fsUnderline, fsStrikeOut]");
}

void TestSettings::fonts() {
  QFETCH(int, style);
  QFETCH(int, pitch);
  QFETCH(QByteArray, stored);
  TSettings Settings(Path());
  const TFont Font{QStringLiteral("DejaVu Sans Mono"), 14, 0x123456, style, 186, TFontPitch(pitch)};
  Settings.SetItemFont(Font);
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  const QByteArray Text = ReadBytes(Path());
  const QByteArray Expected =
      "  ItemFont.Charset = BALTIC_CHARSET\r\n  ItemFont.Color = 1193046\r\n"
      "  ItemFont.Height = 14\r\n  ItemFont.Name = 'DejaVu Sans Mono'\r\n  " +
      stored + "\r\n  ExtraFont.Charset";
  QVERIFY2(Text.contains(Expected), Text.constData());
  QCOMPARE(Back.ItemFont(), Font);
}

void TestSettings::strings_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QByteArray>("stored");
  const QString A64(64, u'a');
  QTest::newRow("plain") << QStringLiteral("/home/ann/Pictures/sea.jpg")
                         << QByteArray("'/home/ann/Pictures/sea.jpg'");
  QTest::newRow("apostrophe") << QStringLiteral("It's") << QByteArray("'It'#39's'");
  QTest::newRow("apostrophes only") << QStringLiteral("''") << QByteArray("#39#39");
  QTest::newRow("accented letter") << QStringLiteral("Café") << QByteArray("'Caf'#233");
  QTest::newRow("euro sign") << QStringLiteral("5 €") << QByteArray("'5 '#8364");
  QTest::newRow("beyond 16 bits") << QStringLiteral("😀!") << QByteArray("#55357#56832'!'");
  QTest::newRow("control characters")
      << QStringLiteral("a\tb\r\nc") << QByteArray("'a'#9'b'#13#10'c'");
  QTest::newRow("code 127 is plain") << QStringLiteral("a\x7f") << QByteArray("'a\x7f'");
  QTest::newRow("64 characters, one line") << A64 << "'" + A64.toLatin1() + "'";
  QTest::newRow("65 characters") << A64 + u'b' << "\r\n    '" + A64.toLatin1() + "' +\r\n    'b'";
  QTest::newRow("100 characters") << QString(100, u'p')
                                  << "\r\n    '" + QByteArray(64, 'p') + "' +\r\n    '" +
                                         QByteArray(36, 'p') + "'";
  QTest::newRow("128 characters") << QString(128, u'a')
                                  << "\r\n    '" + A64.toLatin1() + "' +\r\n    '" +
                                         A64.toLatin1() + "'";
  // The break counts characters of the string, not of the line, and a #code counts as one.
  QTest::newRow("code at the break") << QString(63, u'a') + QStringLiteral("'bc")
                                     << "\r\n    '" + QByteArray(63, 'a') + "'#39 +\r\n    'bc'";
  QTest::newRow("codes across the break")
      << QString(60, u'a') + QString(6, u'é')
      << "\r\n    '" + QByteArray(60, 'a') + "'#233#233#233#233 +\r\n    #233#233";
}

void TestSettings::strings() {
  QFETCH(QString, value);
  QFETCH(QByteArray, stored);
  TSettings Settings(Path());
  Settings.SetWindowsBk(value);
  Settings.SetActiveBk(value);
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  const QByteArray Text = ReadBytes(Path());
  QCOMPARE(StoredProperty(Text, "WindowsBk"), "WindowsBk = " + stored);
  QCOMPARE(Back.WindowsBk(), value);
  QCOMPARE(Back.ActiveBk(), value);
  // Whatever the text, the file holds only characters 32 to 127 and line ends.
  for (const char Byte : Text)
    QVERIFY((Byte >= 32 && Byte <= 127) || Byte == '\r' || Byte == '\n');
}

void TestSettings::stringLists() {
  TSettings Settings(Path());
  const QStringList Categories{QStringLiteral("It's"), QStringLiteral("Café"), QString(70, u'x')};
  Settings.SetCategories(Categories);
  Settings.SetClmWidths({QStringLiteral("120"), QStringLiteral("80"), QString()});
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  const QByteArray Text = ReadBytes(Path());
  // A long item opens a line of its own, one level deeper than the items.
  QCOMPARE(StoredProperty(Text, "Categories.Strings"),
           "Categories.Strings = (\r\n    'It'#39's'\r\n    'Caf'#233\r\n    \r\n      '" +
               QByteArray(64, 'x') + "' +\r\n      'xxxxxx')");
  QCOMPARE(StoredProperty(Text, "ClmWidths.Strings"),
           QByteArray("ClmWidths.Strings = (\r\n    '120'\r\n    '80'\r\n    '')"));
  QCOMPARE(Back.Categories(), Categories);
  QCOMPARE(Back.ClmWidths(), Settings.ClmWidths());

  // Empty lists are left out, and an empty list read back is empty again.
  Settings.SetCategories({});
  Settings.SetClmWidths({});
  QCOMPARE(Reloaded(Settings)->Categories(), QStringList());
  QCOMPARE(ReadBytes(Path()), DefaultText());
}

void TestSettings::notStoredValuesComeBackAsDefaults() {
  TSettings Settings(Path());
  Settings.SetX(0);
  Settings.SetY(0);
  Settings.SetCurCategory(QString());
  Settings.SetDateFormat(QString());
  Settings.SetWindowsBk(QString());
  Settings.SetActiveBk(QString());
  const auto Stored = Reloaded(Settings);
  const TSettings& Back = *Stored;
  const QByteArray Text = ReadBytes(Path());
  for (const char* Name : {"X", "Y", "CurCategory", "DateFormat", "WindowsBk", "ActiveBk"})
    QCOMPARE(StoredProperty(Text, Name), QByteArray());
  QCOMPARE(Back.X(), 0.630597);
  QCOMPARE(Back.Y(), 0.074627);
  QCOMPARE(Back.CurCategory(), QStringLiteral(" "));
  QCOMPARE(Back.DateFormat(), QStringLiteral("mm/dd/yy"));
  QCOMPARE(Back.WindowsBk(), QString());
  QCOMPARE(Back.ActiveBk(), QString());
}

// Property by property, down to a font's fields: this run's change stays where the file still
// holds what this run saved, and another program's change wins where it made one.
void TestSettings::reloadKeepsOwnChangesTheFileDidNotMake() {
  TSettings Settings(Path());
  Settings.SetCategories({QStringLiteral("Home")});
  Settings.SetDateFormat(QStringLiteral("dd mmm"));
  Settings.Save();
  Settings.SetCurCategory(QStringLiteral("Home"));
  Settings.SetTransparency(40);
  TFont Title = Settings.TitleFont();
  Title.Height = -20;
  Settings.SetTitleFont(Title);

  TSettings Theirs(Path());
  Theirs.Load();
  Theirs.SetTransparency(60);
  TFont TheirTitle = Theirs.TitleFont();
  TheirTitle.Color = TColors::clRed;
  Theirs.SetTitleFont(TheirTitle);
  Theirs.SetCategories({QStringLiteral("Home"), QStringLiteral("Work")});
  Theirs.SetDateFormat(QString());  // no longer stored: read back as the default
  Theirs.Save();

  Settings.Reload();
  QCOMPARE(Settings.CurCategory(), QStringLiteral("Home"));
  QCOMPARE(Settings.Transparency(), 60);
  QCOMPARE(Settings.TitleFont().Height, -20);
  QCOMPARE(Settings.TitleFont().Color, TColors::clRed);
  QCOMPARE(Settings.Categories(), (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
  QCOMPARE(Settings.DateFormat(), QStringLiteral("mm/dd/yy"));
  QVERIFY(!Settings.FileChangedOnDisk());
  // What was just read is what the next reload compares with.
  Settings.SetTransparency(30);
  Settings.Reload();
  QCOMPARE(Settings.Transparency(), 30);
}

void TestSettings::readerTolerance_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("stored");
  const QByteArray Width = "ListWidth = 500";
  QTest::newRow("LF line ends") << QByteArray("object TSettings\n  ListWidth = 500\nend\n")
                                << Width;
  QTest::newRow("no final line end")
      << QByteArray("object TSettings\r\n  ListWidth = 500\r\nend") << Width;
  QTest::newRow("free line breaks")
      << QByteArray("object\r\nTSettings\r\nListWidth\r\n=\r\n500 end") << Width;
  QTest::newRow("tabs and blanks")
      << QByteArray("object TSettings\t  ListWidth\t=  500\r\n\tend  ") << Width;
  QTest::newRow("all on one line")
      << QByteArray("object TSettings BorderWidth = 2 ListWidth = 500 end") << Width;
  QTest::newRow("object name and class")
      << QByteArray("object Settings: TSettings ListWidth = 500 end") << Width;
  QTest::newRow("other class name")
      << QByteArray("object TPreferences ListWidth = 500 end") << Width;
  QTest::newRow("words in any case") << QByteArray("OBJECT TSettings listwidth = 500 END") << Width;
  QTest::newRow("byte-order mark")
      << QByteArray("\xEF\xBB\xBFobject TSettings ListWidth = 500 end") << Width;
  QTest::newRow("text after end") << QByteArray("object TSettings ListWidth = 500 end\r\n\x1A junk")
                                  << Width;
  QTest::newRow("hex integer") << WithProperties("ListWidth = $1F4") << Width;
  QTest::newRow("hex all ones") << WithProperties("ListWidth = $FFFFFFFF")
                                << QByteArray("ListWidth = -1");
  QTest::newRow("hex colour") << WithProperties("BkColor = $0080ff")
                              << QByteArray("BkColor = 33023");
  QTest::newRow("hex system colour")
      << WithProperties("BkColor = $FF000005") << QByteArray("BkColor = clWindow");
  QTest::newRow("negative number colour")
      << WithProperties("BkColor = -16777211") << QByteArray("BkColor = clWindow");
  QTest::newRow("colour name in any case")
      << WithProperties("BkColor = CLRED") << QByteArray("BkColor = clRed");
  QTest::newRow("Boolean in any case")
      << WithProperties("AddToFront = true") << QByteArray("AddToFront = True");
  QTest::newRow("charset number") << WithProperties("TitleFont.Charset = 204")
                                  << QByteArray("TitleFont.Charset = RUSSIAN_CHARSET");
  QTest::newRow("charset name in any case") << WithProperties("TitleFont.Charset = greek_charset")
                                            << QByteArray("TitleFont.Charset = GREEK_CHARSET");
  QTest::newRow("blanks around the full stop")
      << WithProperties("TitleFont .\r\n Height = -20") << QByteArray("TitleFont.Height = -20");
  QTest::newRow("style members spread out")
      << WithProperties("ItemFont.Style = [ fsitalic ,\r\n fsBold ]")
      << QByteArray("ItemFont.Style = [fsBold, fsItalic]");
  QTest::newRow("pitch in any case")
      << WithProperties("ItemFont.Pitch = FPFIXED") << QByteArray("ItemFont.Pitch = fpFixed");
  QTest::newRow("integer for a real")
      << WithProperties("X = 1") << QByteArray("X = 1.000000000000000000");
  QTest::newRow("real with exponent")
      << WithProperties("X = 25E-2") << QByteArray("X = 0.250000000000000000");
  QTest::newRow("real without decimals")
      << WithProperties("X = 2.") << QByteArray("X = 2.000000000000000000");
  QTest::newRow("plus at the line end")
      << WithProperties("WindowsBk = 'ab' +\r\n    'cd'") << QByteArray("WindowsBk = 'abcd'");
  QTest::newRow("plus at the line start")
      << WithProperties("WindowsBk = 'ab'\r\n  + 'cd'") << QByteArray("WindowsBk = 'abcd'");
  QTest::newRow("plus within a line")
      << WithProperties("WindowsBk = 'ab' + 'cd'+#33") << QByteArray("WindowsBk = 'abcd!'");
  QTest::newRow("doubled apostrophe")
      << WithProperties("WindowsBk = 'It''s'''") << QByteArray("WindowsBk = 'It'#39's'#39");
  QTest::newRow("codes below 128")
      << WithProperties("WindowsBk = #65#066'c'") << QByteArray("WindowsBk = 'ABc'");
  QTest::newRow("code of 128 or more")
      << WithProperties("WindowsBk = 'Caf'#233") << QByteArray("WindowsBk = 'Caf'#233");
  QTest::newRow("UTF-8 between apostrophes")
      << WithProperties("WindowsBk = 'Caf\xC3\xA9'") << QByteArray("WindowsBk = 'Caf'#233");
  QTest::newRow("surrogate pair") << WithProperties("WindowsBk = #55357#56832")
                                  << QByteArray("WindowsBk = #55357#56832");
  QTest::newRow("list spread out")
      << WithProperties("Categories.Strings = ('a' 'b'\r\n\r\n  'c' +\r\n 'd' )")
      << QByteArray("Categories.Strings = (\r\n    'a'\r\n    'b'\r\n    'cd')");
  QTest::newRow("empty list replaces")
      << WithProperties("Categories.Strings = ('x')\r\n  Categories.Strings = ()") << QByteArray();
}

void TestSettings::readerTolerance() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, stored);
  WriteBytes(Path(), text);
  TSettings Settings(Path());
  Settings.Load();
  const QByteArray Name =
      stored.isEmpty() ? QByteArray("Categories.Strings") : stored.left(stored.indexOf(" = "));
  QCOMPARE(StoredProperty(Settings.SaveToText(), Name), stored);
}

void TestSettings::stopsAtFirstBadProperty_data() {
  QTest::addColumn<QByteArray>("line");
  QTest::newRow("text for an integer") << QByteArray("ListWidth = 'wide'");
  QTest::newRow("identifier for an integer") << QByteArray("ListWidth = wide");
  QTest::newRow("real for an integer") << QByteArray("ListWidth = 2.5");
  QTest::newRow("integer beyond 32 bits") << QByteArray("ListWidth = 4294967296");
  QTest::newRow("hex beyond 32 bits") << QByteArray("ListWidth = $100000000");
  QTest::newRow("unknown property") << QByteArray("ListHeight = 300");
  QTest::newRow("unknown font property") << QByteArray("TitleFont.Size = 12");
  QTest::newRow("identifier that is no Boolean") << QByteArray("AutoRun = Yes");
  QTest::newRow("integer for a Boolean") << QByteArray("AutoRun = 1");
  QTest::newRow("identifier that is no colour") << QByteArray("BkColor = clPink");
  QTest::newRow("text for a colour") << QByteArray("BkColor = 'red'");
  QTest::newRow("unknown charset name") << QByteArray("TitleFont.Charset = KLINGON_CHARSET");
  QTest::newRow("text for a real") << QByteArray("X = '0.5'");
  QTest::newRow("identifier for a string") << QByteArray("DateFormat = yyyy");
  QTest::newRow("list for a string") << QByteArray("WindowsBk = ('a')");
  QTest::newRow("string for a list") << QByteArray("Categories.Strings = 'a'");
  QTest::newRow("number in a list") << QByteArray("Categories.Strings = ('a' 5)");
  QTest::newRow("unknown font style") << QByteArray("ItemFont.Style = [fsBold, fsBlink]");
  QTest::newRow("set for a pitch") << QByteArray("ItemFont.Pitch = [fpFixed]");
  QTest::newRow("string for a font") << QByteArray("ItemFont = 'Verdana'");
}

// Properties before the bad one keep the file's values; it and all after it keep their defaults.
void TestSettings::stopsAtFirstBadProperty() {
  QFETCH(QByteArray, line);
  WriteBytes(Path(), WithProperties("  BorderWidth = 5\r\n  " + line +
                                    "\r\n  ItemSpace = 20\r\n  DueDays = 9"));
  TSettings Settings(Path());
  Settings.Load();
  QCOMPARE(Settings.SaveToText(),
           QByteArray(DefaultText()).replace("BorderWidth = 1", "BorderWidth = 5"));
}

void TestSettings::brokenFixtures_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<int>("listWidth");
  QTest::newRow("wide ListWidth") << QStringLiteral("settings_wide_listwidth.cfg") << 270;
  QTest::newRow("unknown property") << QStringLiteral("settings_unknown_property.cfg") << 500;
}

void TestSettings::brokenFixtures() {
  QFETCH(QString, fixture);
  QFETCH(int, listWidth);
  TSettings Settings(QStringLiteral(TEST_DATA_DIR "/") + fixture);
  Settings.Load();
  QCOMPARE(Settings.BorderColor(), TColors::clRed);
  QCOMPARE(Settings.BorderWidth(), 4);
  QCOMPARE(Settings.ListWidth(), listWidth);
  QCOMPARE(Settings.ItemSpace(), 8);
  QCOMPARE(Settings.DueDays(), 3);
}

void TestSettings::textNotOfTheFormChangesNothing_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("blanks only") << QByteArray(" \r\n\t\r\n");
  QTest::newRow("object only") << QByteArray("object");
  QTest::newRow("no class name") << QByteArray("object = 1 end");
  QTest::newRow("other first word") << QByteArray("objekt TSettings ListWidth = 500 end");
  QTest::newRow("inherited") << QByteArray("inherited TSettings ListWidth = 500 end");
  QTest::newRow("no end") << QByteArray("object TSettings\r\n  ListWidth = 500\r\n");
  QTest::newRow("no equals sign") << WithProperties("ListWidth 500");
  QTest::newRow("no value") << QByteArray("object TSettings ListWidth = end");
  QTest::newRow("unterminated string") << WithProperties("ListWidth = 500\r\n  WindowsBk = 'abc");
  QTest::newRow("line break in a string") << WithProperties("WindowsBk = 'ab\r\ncd'");
  QTest::newRow("plus before no string") << WithProperties("WindowsBk = 'ab' + ListWidth = 500");
  QTest::newRow("hash without digits") << WithProperties("WindowsBk = #");
  QTest::newRow("code beyond 16 bits") << WithProperties("WindowsBk = #65536");
  QTest::newRow("unclosed list") << WithProperties("Categories.Strings = ('a' 'b'");
  QTest::newRow("nested list") << WithProperties("Categories.Strings = (('a'))");
  QTest::newRow("unclosed set") << WithProperties("ItemFont.Style = [fsBold");
  QTest::newRow("number in a set") << WithProperties("ItemFont.Style = [1]");
  QTest::newRow("binary data") << WithProperties("Picture.Data = {00FF}");
  QTest::newRow("collection") << WithProperties("Items = <item end>");
  QTest::newRow("integer beyond 64 bits") << WithProperties("ListWidth = 99999999999999999999");
  QTest::newRow("real beyond range") << WithProperties("X = 1e999");
  QTest::newRow("point first") << WithProperties("X = .5");
  QTest::newRow("dollar alone") << WithProperties("ListWidth = $");
  QTest::newRow("NUL byte") << QByteArray("object TSettings\0 ListWidth = 500 end", 37);
  QTest::newRow("UTF-16") << QByteArray("o\0b\0j\0e\0c\0t\0 \0T\0S\0", 18);
  QTest::newRow("good property, then damage")
      << WithProperties("ListWidth = 500\r\n  BkColor = 'x");
  QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void TestSettings::textNotOfTheFormChangesNothing() {
  QFETCH(QByteArray, text);
  WriteBytes(Path(), text);
  // Loaded over a changed value, so that "changes nothing" differs from "back to defaults".
  TSettings Settings(Path());
  Settings.SetBorderWidth(7);
  const QByteArray Before = Settings.SaveToText();
  Settings.Load();
  QCOMPARE(Settings.SaveToText(), Before);
}

void TestSettings::unreadableFileChangesNothing() {
  const QByteArray Good = WithProperties("ListWidth = 500");
  TSettings Missing(Path(QStringLiteral("missing.cfg")));
  Missing.Load();
  QCOMPARE(Missing.SaveToText(), DefaultText());

  QVERIFY(QDir(m_Dir->path()).mkdir(QStringLiteral("folder.cfg")));
  TSettings Folder(Path(QStringLiteral("folder.cfg")));
  Folder.Load();
  QCOMPARE(Folder.SaveToText(), DefaultText());

  // Blanks are free, so only the size tells these two apart.
  WriteBytes(Path(QStringLiteral("large.cfg")),
             QByteArray(Good).insert(16, QByteArray(1 << 20, ' ')));
  TSettings Large(Path(QStringLiteral("large.cfg")));
  Large.Load();
  QCOMPARE(Large.ListWidth(), 500);
  WriteBytes(Path(QStringLiteral("huge.cfg")),
             QByteArray(Good).insert(16, QByteArray(5 << 20, ' ')));
  TSettings Huge(Path(QStringLiteral("huge.cfg")));
  Huge.Load();
  QCOMPARE(Huge.ListWidth(), 270);
}

enum class TUnreadable { NoPermission, Huge, Fifo, Device, Folder };
Q_DECLARE_METATYPE(TUnreadable)

void TestSettings::unreadableFileIsNotSavedOver_data() {
  QTest::addColumn<TUnreadable>("kind");
  QTest::addColumn<QString>("reason");
  QTest::newRow("no permission") << TUnreadable::NoPermission << QString();
  QTest::newRow("larger than a settings file")
      << TUnreadable::Huge << QStringLiteral("it is larger than 4096 KB");
  QTest::newRow("a FIFO") << TUnreadable::Fifo << QStringLiteral("it is no regular file");
  QTest::newRow("a device") << TUnreadable::Device << QStringLiteral("it is no regular file");
  QTest::newRow("a folder") << TUnreadable::Folder << QStringLiteral("it is no regular file");
}

// Settings that cannot be read are taken as the defaults for this run, and never saved over:
// that would lose them all. Reading never waits on a FIFO or reads a device without end.
void TestSettings::unreadableFileIsNotSavedOver() {
  QFETCH(TUnreadable, kind);
  QFETCH(QString, reason);
  const QString File = Path(QStringLiteral("unreadable.cfg"));
  const QByteArray Theirs = WithProperties("ListWidth = 500");
  switch (kind) {
    case TUnreadable::NoPermission:
      WriteBytes(File, Theirs);
      QVERIFY(QFile::setPermissions(File, QFile::WriteOwner));
      break;
    case TUnreadable::Huge:
      MakeSparseFile(File, qint64(1) << 30, Theirs);
      break;
    case TUnreadable::Fifo:
      MakeOddFile(TOddFile::Fifo, File);
      break;
    case TUnreadable::Device:
      MakeOddFile(TOddFile::Device, File);
      break;
    case TUnreadable::Folder:
      MakeOddFile(TOddFile::Folder, File);
      break;
  }
  const QFileInfo Before(File);
  {
    // Handed over only where it is a file: a change of owner would reach a link's target.
    const bool IsFile = kind == TUnreadable::NoPermission || kind == TUnreadable::Huge;
    const TUnprivileged AsUser(IsFile ? QStringList{m_Home->path(), m_Dir->path(), File}
                                      : QStringList{m_Home->path(), m_Dir->path()});
    TSettings Unreadable(File);
    Unreadable.Load();
    QCOMPARE(Unreadable.ListWidth(), 270);
    try {
      Unreadable.Save();
      QFAIL("Save reported success");
    } catch (const std::exception& Error) {
      const QString Message = QString::fromUtf8(Error.what());
      QVERIFY2(Message.startsWith(
                   QStringLiteral("The settings were not saved: %1 could not be read (").arg(File)),
               Error.what());
      QVERIFY2(Message.contains(reason), Error.what());
    }
  }
  const QFileInfo After(File);
  QCOMPARE(After.isSymLink(), Before.isSymLink());
  QCOMPARE(After.isDir(), Before.isDir());
  QCOMPARE(After.size(), Before.size());
  if (kind == TUnreadable::NoPermission || kind == TUnreadable::Huge)
    QCOMPARE(ReadBytes(File).first(Theirs.size()), Theirs);
}

// Settings written on Windows hold the letters of its code page as single bytes; they load as
// those letters and come back from a save as the "#" codes of the settings file.
void TestSettings::windows1252FileKeepsItsLetters() {
  WriteBytes(Path(), Fixture("settings_windows1252.cfg"));
  const QStringList Expected{QStringLiteral("B\u00FCro"),
                             QStringLiteral("K\u00FCche \u2013 \u20AC")};
  TSettings Settings(Path());
  Settings.Load();
  QCOMPARE(Settings.Categories(), Expected);
  QCOMPARE(Settings.CurCategory(), QStringLiteral(" "));
  Settings.Save();
  QCOMPARE(
      StoredProperty(ReadBytes(Path()), "Categories.Strings"),
      QByteArray("Categories.Strings = (\r\n    'B'#252'ro'\r\n    'K'#252'che '#8211' '#8364)"));
  TSettings Again(Path());
  Again.Load();
  QCOMPARE(Again.Categories(), Expected);
}

void TestSettings::saveFailure_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("readOnly");
  QTest::newRow("missing folder") << QStringLiteral("missing/pref.cfg") << false;
  QTest::newRow("a folder in the way") << QStringLiteral("folder") << false;
  QTest::newRow("read-only file") << QStringLiteral("pref.cfg") << true;
}

void TestSettings::saveFailure() {
  QFETCH(QString, name);
  QFETCH(bool, readOnly);
  const QByteArray Old = WithProperties("ListWidth = 500");
  if (readOnly) {
    WriteBytes(Path(name), Old);
    QVERIFY(QFile::setPermissions(Path(name), QFile::ReadOwner));
  }
  QVERIFY(QDir(m_Dir->path()).mkpath(QStringLiteral("folder")));
  TSettings Settings(Path(name));
  QString Message;
  {
    std::optional<TUnprivileged> AsUser;
    if (readOnly) {
      AsUser.emplace(QStringList{m_Home->path(), m_Dir->path(), Path(name)});
      QVERIFY(QFileInfo(Path(name)).isReadable() && !QFileInfo(Path(name)).isWritable());
    }
    try {
      Settings.Save();
    } catch (const std::runtime_error& Error) {
      Message = QString::fromUtf8(Error.what());
    }
  }
  const QString Prefix = QStringLiteral("Cannot create file \"%1\". ").arg(Path(name));
  QVERIFY2(Message.startsWith(Prefix), qPrintable(Message));
  QVERIFY2(Message.size() > Prefix.size(), "the system's error text is missing");
  if (readOnly)
    QCOMPARE(ReadBytes(Path(name)), Old);
}

// The child saves two versions in turn until it is killed; whatever moment the kill hits, the
// file holds one of the versions whole.
void TestSettings::killedSaveLeavesAWholeFile() {
  const QByteArray Versions[] = {SaveLoopText(Path(), 0), SaveLoopText(Path(), 1)};
  for (int SavesBeforeKill : {1, 7, 30}) {
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QLatin1String(SaveLoopVariable), Path());
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(Child.waitForStarted());
    QByteArray Output;
    while (Output.count("saved\n") < SavesBeforeKill) {
      QVERIFY(Child.waitForReadyRead(30000));
      Output += Child.readAllStandardOutput();
    }
    Child.kill();
    QVERIFY(Child.waitForFinished());
    const QByteArray Text = ReadBytes(Path());
    QVERIFY2(Text == Versions[0] || Text == Versions[1], Text.left(200).constData());
    TSettings Settings(Path());
    Settings.Load();
    QCOMPARE(Settings.SaveToText(), Text);
  }
}

void TestSettings::reminderChoiceRead_data() {
  QTest::addColumn<std::optional<QByteArray>>("text");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QTime>("time");
  QTest::newRow("no file") << std::optional<QByteArray>() << true << QTime(9, 0);
  QTest::newRow("chosen") << std::optional<QByteArray>(
                                 "[Reminders]\nEnabled=false\nTimeOfDay=18:30\n")
                          << false << QTime(18, 30);
  QTest::newRow("no such time") << std::optional<QByteArray>("[Reminders]\nTimeOfDay=25:99\n")
                                << true << QTime(9, 0);
  QTest::newRow("not a time") << std::optional<QByteArray>("[Reminders]\nTimeOfDay=soon\n") << true
                              << QTime(9, 0);
  QTest::newRow("not of the form")
      << std::optional<QByteArray>(QByteArray("\0\xff[[=\n", 6)) << true << QTime(9, 0);
}

void TestSettings::reminderChoiceRead() {
  QFETCH(std::optional<QByteArray>, text);
  if (text)
    WriteBytes(Path(TReminderSettings::FileName), *text);
  const TReminderSettings Choice = TReminderSettings::Load(Path(TReminderSettings::FileName));
  QTEST(Choice.Enabled, "enabled");
  QTEST(Choice.TimeOfDay, "time");
}

void TestSettings::reminderChoiceSaveKeepsTheRest_data() {
  QTest::addColumn<QByteArray>("rest");  // as the file holds it
  QTest::addColumn<QByteArray>("kept");  // as it must come back, in UTF-8
  QTest::newRow("the record of today")
      << QByteArray("[Sent]\nDay=45000\n") << QByteArray("Day=45000");
  QTest::newRow("another program's Windows letters")
      << QByteArray("[Other]\nPlace=B\xfcro\n") << QByteArray("Place=B\xc3\xbcro");
}

// The file also records which reminders were sent today, and may hold what others wrote; saving
// the choice keeps that, letters included.
void TestSettings::reminderChoiceSaveKeepsTheRest() {
  QFETCH(QByteArray, rest);
  QFETCH(QByteArray, kept);
  const QString File = Path(TReminderSettings::FileName);
  WriteBytes(File, rest);
  TReminderSettings Choice;
  Choice.Enabled = false;
  Choice.TimeOfDay = QTime(7, 5);
  Choice.Save(File);
  const TReminderSettings Back = TReminderSettings::Load(File);
  QCOMPARE(Back.Enabled, false);
  QCOMPARE(Back.TimeOfDay, QTime(7, 5));
  const QByteArray Text = ReadBytes(File);
  QVERIFY2(Text.contains(kept) && Text.contains("TimeOfDay=07:05"), Text);
}

void TestSettings::reminderChoiceSaveFailure_data() {
  QTest::addColumn<std::optional<TOddFile>>("odd");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  const QString Unreadable = QStringLiteral(
      "The reminder settings were not saved: %1 could not be "
      "read (it is no regular file but a FIFO, a device or a "
      "folder), and saving would lose what it holds.");
  QTest::newRow("a folder in the way")
      << std::optional(TOddFile::Folder) << u"folder"_s << Unreadable;
  QTest::newRow("a FIFO") << std::optional(TOddFile::Fifo) << u"fifo.ini"_s << Unreadable;
  QTest::newRow("a device") << std::optional(TOddFile::Device) << u"device.ini"_s << Unreadable;
}

// Every failure is told; a name that leads to no regular file is neither waited on nor replaced.
void TestSettings::reminderChoiceSaveFailure() {
  QFETCH(std::optional<TOddFile>, odd);
  QFETCH(QString, name);
  QFETCH(QString, message);
  if (odd)
    MakeOddFile(*odd, Path(name));
  QString Message;
  {
    // As root a save that went wrong would replace the device itself.
    const TUnprivileged AsUser(QStringList{m_Home->path(), m_Dir->path()});
    try {
      TReminderSettings().Save(Path(name));
    } catch (const std::runtime_error& Error) {
      Message = QString::fromUtf8(Error.what());
    }
  }
  QCOMPARE(Message, message.arg(Path(name)));
  QVERIFY(!QFileInfo(Path(name)).isFile() || QFileInfo(Path(name)).isSymLink());
}

// A reminders file far larger than any the program writes is not read (QSettings would keep it
// all for the run) and not saved over; the choice is the default meanwhile.
void TestSettings::hugeReminderFileIsNeitherReadNorSavedOver() {
  const QString File = Path(TReminderSettings::FileName);
  const QByteArray Theirs = "[Reminders]\nEnabled=false\nTimeOfDay=18:30\n";
  MakeSparseFile(File, qint64(1) << 30, Theirs);
  QVERIFY(TReminderSettings::ReadProblem(File).startsWith(u"it is larger than 16384 KB"_s));
  const TReminderSettings Choice = TReminderSettings::Load(File);
  QCOMPARE(Choice.Enabled, true);
  QCOMPARE(Choice.TimeOfDay, QTime(9, 0));
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, Choice.Save(File));
  QCOMPARE(QFileInfo(File).size(), qint64(1) << 30);
  QCOMPARE(ReadBytes(File).first(Theirs.size()), Theirs);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
