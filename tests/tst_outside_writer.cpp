#include <QRandomGenerator>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ManageFixture.h"
#include "common/Globals.h"
#include "common/ListCommands.h"
#include "support/Files.h"

// Another program rewrites list.cfg or pref.cfg at a random moment around each kind of save, so
// that its version arrives before, while and after the program saves. Whatever the moment,
// its change is never written over unasked: commands and pref.cfg take it in and make their
// own on top, the Manage window asks (answered No here). TASKLUME_RACE_ROUNDS sets the rounds
// (the figures in the project's notes come from scripts/outside-writer-race.sh).

using namespace Qt::StringLiterals;

namespace {

constexpr int DefaultRounds = 40;
// Around the time a small save takes, so the other version lands before, while and after it.
constexpr int MostDelayMicroseconds = 300;

int Rounds() {
  bool IsNumber = false;
  const int Asked = qEnvironmentVariableIntValue("TASKLUME_RACE_ROUNDS", &IsNumber);
  return IsNumber && Asked > 0 ? Asked : DefaultRounds;
}

QByteArray ListText(const QList<QByteArray>& Descriptions) {
  QByteArray Text = "[ToDoList]\r\nCount=" + QByteArray::number(Descriptions.size()) + "\r\n";
  for (int Index = 0; Index < Descriptions.size(); ++Index)
    Text += QByteArray::number(Index) + ".Description=" + Descriptions.at(Index) + "\r\n";
  return Text;
}

// The other program's save, a new file renamed over the old one, after a random delay.
class TOutsideWriter {
public:
  TOutsideWriter(const QString& Path, QByteArray Bytes)
      : m_Thread([Path, Bytes = std::move(Bytes),
                  Delay = QRandomGenerator::global()->bounded(MostDelayMicroseconds)] {
          std::this_thread::sleep_for(std::chrono::microseconds(Delay));
          const QByteArray Fresh = QFile::encodeName(Path + QStringLiteral(".other"));
          if (FILE* File = std::fopen(Fresh.constData(), "wb")) {
            std::fwrite(Bytes.constData(), 1, size_t(Bytes.size()), File);
            std::fclose(File);
            std::rename(Fresh.constData(), QFile::encodeName(Path).constData());
          }
        }) {}
  ~TOutsideWriter() { m_Thread.join(); }
  TOutsideWriter(const TOutsideWriter&) = delete;
  TOutsideWriter& operator=(const TOutsideWriter&) = delete;

private:
  std::thread m_Thread;
};

}  // namespace

class TestOutsideWriter : public QObject {
  Q_OBJECT

private slots:
  void init() { F.emplace(); }
  void cleanup() { F.reset(); }

  void outsideListRewriteRacingASaveIsNeverLost_data() {
    QTest::addColumn<QString>("Kind");
    for (const char* Kind : {"add", "done", "remove", "Apply", "close"})
      QTest::newRow(Kind) << QString::fromLatin1(Kind);
  }

  void outsideListRewriteRacingASaveIsNeverLost() {
    QFETCH(QString, Kind);
    const QString Path = ToDoList->FileName();
    const bool Command = Kind != u"Apply" && Kind != u"close";
    const TModalCounter AnswersNo;
    int OursLast = 0;
    for (int Round = 0; Round < Rounds(); ++Round) {
      WriteBytes(Path, ListText({"a", "b", "c"}));
      ToDoList->Load();
      if (!Command)
        TManageFixture::AddItem(QStringLiteral("ours"));
      TFrmToDo* Form = Command ? nullptr : F->Open();
      {
        const TOutsideWriter Other(Path, ListText({"a", "b", "c", "outside"}));
        if (Command)
          ApplyListCommand(std::get<TListCommand>(ParseListCommand(
              {Kind, Kind == u"add" ? u"ours"_s : u"2"_s}, TManageFixture::Today)));
        else if (Kind == u"Apply")
          QTest::mouseClick(Form->SpdBtnApply, Qt::LeftButton);
        else
          Form->close();
      }
      TToDoList Saved(Path);
      Saved.Load();
      QStringList Descriptions;
      for (int Index = 0; Index < Saved.Count(); ++Index)
        Descriptions << Saved.Item(Index)->Description;
      Saved.ClearItems();
      QVERIFY2(Descriptions.contains(u"outside"_s), qPrintable(Descriptions.join(u',')));
      if (ReadBytes(Path) != ListText({"a", "b", "c", "outside"})) {
        // This program wrote last, after the other version came: its change stands on it.
        ++OursLast;
        if (Kind == u"add")
          QVERIFY(Descriptions.contains(u"ours"_s));
        else if (Kind == u"remove")
          QVERIFY(!Descriptions.contains(u"b"_s));
        else if (Kind == u"done")
          QVERIFY(ReadBytes(Path).contains("1.Show=0"));
      }
      delete F->Form.data();
    }
    std::printf("%s: %d rounds, %d saved after the other version and took it in, %d asked\n",
                qPrintable(Kind), Rounds(), OursLast, AnswersNo.Count);
  }

  // pref.cfg: the other program's property and this run's own both stand.
  void outsideSettingsRewriteRacingASaveIsNeverLost() {
    const QString Path = Settings->FileName();
    int OursLast = 0;
    for (int Round = 0; Round < Rounds(); ++Round) {
      TSettings Start(Path);
      Start.Save();
      Settings->Load();
      Settings->SetTransparency(40);
      QByteArray Theirs = Start.SaveToText();
      Theirs.replace("BorderWidth = 1", "BorderWidth = 7");
      QVERIFY(Theirs.contains("BorderWidth = 7"));
      {
        const TOutsideWriter Other(Path, Theirs);
        Settings->Save();
      }
      const QByteArray Saved = ReadBytes(Path);
      QVERIFY(Saved.contains("BorderWidth = 7"));
      if (Saved != Theirs) {
        ++OursLast;
        QVERIFY(Saved.contains("Transparency = 40"));
      }
    }
    std::printf("pref.cfg: %d rounds, %d saved after the other version and took it in\n", Rounds(),
                OursLast);
  }

private:
  std::optional<TManageFixture> F;
};

QTEST_MAIN(TestOutsideWriter)
#include "tst_outside_writer.moc"
