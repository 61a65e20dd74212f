#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Form_Main.h"
#include "common/BuildAddresses.h"
#include "common/Globals.h"
#include "forms/Form_About.h"
#include "support/HelpWindow.h"
#include "support/ModalAnswer.h"
#include "support/ProgramApplication.h"
#include "support/TourSeen.h"
#include "support/WindowsValuesDesktop.h"

// Stands in for the desktop's browser and mail program: records what it is asked to open.
class TUrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> Opened;

public slots:
  void Open(const QUrl& Url) { Opened << Url; }
};

// Help > Product Online and Technical Support, and the About window's links, built with the
// addresses TEST_PRODUCT_PAGE and TEST_SUPPORT_ADDRESS (empty for a build that names none).
class TestHelpLinks : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    MarkTourSeenBesideTests();
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", m_Home.path().toUtf8());
    QCOMPARE(ProductPageAddress(), QStringLiteral(TEST_PRODUCT_PAGE));
    QCOMPARE(SupportMailAddress(), QStringLiteral(TEST_SUPPORT_ADDRESS));
  }

  void init() {
    SetDesktopBackend(std::make_unique<TWindowsValuesDesktop>());
    m_Main = std::make_unique<TFrmMain>();
    // The data in a private folder, whatever the start-up found beside the test.
    UserDir = m_Data.path() + QLatin1Char('/');
    Settings = std::make_unique<TSettings>(UserDir + QStringLiteral("pref.cfg"));
    if (ToDoList)
      ToDoList->ClearItems();
    ToDoList = std::make_unique<TToDoList>(UserDir + QStringLiteral("list.cfg"));
    m_Main->FollowChanges();
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  }

  void cleanup() {
    for (const char* Scheme : {"https", "mailto"})
      QDesktopServices::unsetUrlHandler(QLatin1String(Scheme));
    m_Recorder.Opened.clear();
    if (QWidget* Help = VisibleHelpWindow())
      Help->close();
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmAbout*>(Window))
        Window->close();
    m_Main.reset();
    SetDesktopBackend(nullptr);
  }

  void linkOpensTheAddressOrTheManualsPage_data() {
    QTest::addColumn<QString>("Window");  // "tray" or "about"
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Address");
    QTest::addColumn<QString>("Page");
    const QString Page = QStringLiteral(TEST_PRODUCT_PAGE);
    const QString Mail = QStringLiteral(TEST_SUPPORT_ADDRESS);
    const QString MailLink = Mail.isEmpty() ? QString() : QStringLiteral("mailto:") + Mail;
    const auto Row = [](const char* Tag, const char* Window, const char* Name,
                        const QString& Address, const char* Page) {
      QTest::newRow(Tag) << QString::fromLatin1(Window) << QString::fromLatin1(Name) << Address
                         << QString::fromLatin1(Page);
    };
    Row("Product Online", "tray", "Productonline2", Page, "about.htm");
    Row("Technical Support", "tray", "echnicalSupport1", MailLink, "support.htm");
    Row("About's Website", "about", "LblUrl", Page, "about.htm");
    Row("About's Email", "about", "LblEmail", MailLink, "support.htm");
  }

  void linkOpensTheAddressOrTheManualsPage() {
    QFETCH(QString, Window);
    QFETCH(QString, Name);
    QFETCH(QString, Address);
    QFETCH(QString, Page);
    for (const char* Scheme : {"https", "mailto"})
      QDesktopServices::setUrlHandler(QLatin1String(Scheme), &m_Recorder, "Open");
    Click(Window, Name);
    if (Address.isEmpty()) {
      QTRY_VERIFY(VisibleHelpViewer());
      QCOMPARE(VisibleHelpViewer()->source().fileName(), Page);
      QVERIFY(m_Recorder.Opened.isEmpty());
    } else {
      QCOMPARE(m_Recorder.Opened, QList<QUrl>{QUrl(Address)});
      QVERIFY(!VisibleHelpWindow());
    }
  }

  void aboutShowsTheAddressOrTheManualsPage() {
    m_Main->PopupTray->findChild<QAction*>(QStringLiteral("PopupTray_About"))->trigger();
    const QString Page = QStringLiteral(TEST_PRODUCT_PAGE);
    const QString Mail = QStringLiteral(TEST_SUPPORT_ADDRESS);
    QCOMPARE(Label(QStringLiteral("LblUrl"))->text(),
             Page.isEmpty() ? QStringLiteral("About Tasklume (manual)") : Page);
    QCOMPARE(Label(QStringLiteral("LblEmail"))->text(),
             Mail.isEmpty() ? QStringLiteral("Getting help (manual)") : Mail);
  }

  // The offscreen desktop has no program for web or mail addresses.
  void openWithNoProgramSaysSo() {
    if (QStringLiteral(TEST_PRODUCT_PAGE).isEmpty())
      QSKIP("this build names no web page to open");
    QString Caption;
    QString Text;
    WhenModalShows([&](QWidget* Modal) {
      auto* Box = qobject_cast<QMessageBox*>(Modal);
      QVERIFY(Box);
      Caption = Box->windowTitle();
      Text = Box->text();
      QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    Click(QStringLiteral("tray"), QStringLiteral("Productonline2"));
    QCOMPARE(Caption, QStringLiteral("Error"));
    QCOMPARE(Text, QStringLiteral("Tasklume could not open %1: this desktop has no program for it.")
                       .arg(QStringLiteral(TEST_PRODUCT_PAGE)));
  }

private:
  QLabel* Label(const QString& Name) {
    for (QWidget* Window : QApplication::topLevelWidgets())
      if (qobject_cast<TFrmAbout*>(Window) && Window->isVisible())
        return Window->findChild<QLabel*>(Name);
    return nullptr;
  }

  void Click(const QString& Window, const QString& Name) {
    if (Window == QLatin1String("tray")) {
      m_Main->PopupTray->findChild<QAction*>(Name)->trigger();
      return;
    }
    m_Main->PopupTray->findChild<QAction*>(QStringLiteral("PopupTray_About"))->trigger();
    QLabel* Link = Label(Name);
    QVERIFY(Link);
    QTest::mouseClick(Link, Qt::LeftButton);
  }

  QTemporaryDir m_Home;
  QTemporaryDir m_Data;
  TUrlRecorder m_Recorder;
  std::unique_ptr<TFrmMain> m_Main;
};

TASKLUME_PROGRAM_TEST_MAIN(TestHelpLinks)
#include "tst_help_links.moc"
