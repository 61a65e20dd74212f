#include <QtTest>
#include <memory>
#include <optional>

#include "PictureFixture.h"
#include "common/CompositionScheduler.h"
#include "common/DesktopPicture.h"
#include "support/Files.h"
#include "support/WindowsValuesDesktop.h"

using namespace Qt::StringLiterals;

// The scheduler that composes the desktop off the user-interface thread, on the test desktop.
class TestCompositionScheduler : public QObject {
  Q_OBJECT
private slots:
  void init() {
    m_Fixture = std::make_unique<TPictureFixture>();
    auto Desktop = std::make_unique<TWindowsValuesDesktop>();
    m_Desktop = Desktop.get();
    SetDesktopBackend(std::move(Desktop));
    TPictureFixture::AddItem(u"Water the plants"_s);
    m_Scheduler = std::make_unique<TCompositionScheduler>();
  }
  void cleanup() {
    QTRY_VERIFY(!m_Scheduler->IsBusy());
    m_Scheduler.reset();
    SetDesktopBackend(nullptr);
    m_Fixture.reset();
  }

  void aBurstIsOneComposition() {
    QSignalSpy Installed(m_Scheduler.get(), &TCompositionScheduler::Installed);
    for (int Request = 0; Request < 3; ++Request)
      m_Scheduler->Request();
    QVERIFY(m_Desktop->Installs.isEmpty());  // composed once the event loop turns
    QVERIFY(Installed.wait());
    QTRY_VERIFY(!m_Scheduler->IsBusy());
    QCOMPARE(m_Desktop->Installs.size(), 1);
  }

  // Asked again while the first picture is drawn, with the list hidden meanwhile: only the
  // newer picture reaches the desktop, and it is the one composed without the list.
  void anOvertakenCompositionIsNeverInstalled() {
    connect(m_Scheduler.get(), &TCompositionScheduler::Started, this, [this] {
      if (!Settings->DisplayList())
        return;
      Settings->SetDisplayList(false);
      m_Scheduler->Request();
    });
    QSignalSpy Started(m_Scheduler.get(), &TCompositionScheduler::Started);
    m_Scheduler->Request();
    QTRY_VERIFY(!m_Scheduler->IsBusy());
    QCOMPARE(Started.size(), 2);
    QCOMPARE(m_Desktop->Installs.size(), 1);
    const QByteArray Installed = ReadBytes(m_Desktop->Installs.constLast().Path);
    ComposeDesktop();
    QCOMPARE(ReadBytes(m_Desktop->Installs.constLast().Path), Installed);
  }

  void failureIsTold_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("through Failed") << false;
    QTest::newRow("to the request's answer alone") << true;
  }
  void failureIsTold() {
    QFETCH(bool, answered);
    UserDir = m_Fixture->FilePath(u"missing/folder/"_s);
    QSignalSpy Failed(m_Scheduler.get(), &TCompositionScheduler::Failed);
    std::optional<QString> Answer;
    if (answered)
      m_Scheduler->Request([&Answer](const QString& Failure) { Answer = Failure; });
    else
      m_Scheduler->Request();
    QTRY_VERIFY(!m_Scheduler->IsBusy());
    const QString Told =
        answered ? Answer.value_or(QString()) : Failed.value(0).value(0).toString();
    QVERIFY2(Told.contains(u"missing/folder"_s), qPrintable(Told));
    QCOMPARE(Failed.size(), answered ? 0 : 1);
    QVERIFY(m_Desktop->Installs.isEmpty());
  }

  // A desktop still starting gets nothing yet; whoever waits hears so at once.
  void nothingToComposeIsAnswered() {
    m_Desktop->Ready = false;
    std::optional<QString> Answer;
    m_Scheduler->Request([&Answer](const QString& Failure) { Answer = Failure; });
    QTRY_VERIFY(Answer);
    QCOMPARE(*Answer, QString());
    QVERIFY(m_Desktop->Installs.isEmpty());
  }

private:
  std::unique_ptr<TPictureFixture> m_Fixture;
  TWindowsValuesDesktop* m_Desktop = nullptr;
  std::unique_ptr<TCompositionScheduler> m_Scheduler;
};

QTEST_MAIN(TestCompositionScheduler)
#include "tst_composition_scheduler.moc"
