#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "tour/Form_Main.h"

namespace {

const QString Headings[] = {
    QStringLiteral("Welcome to Tasklume 1.01"), QStringLiteral("What's It and How It Works"),
    QStringLiteral("Start Tasklume"),           QStringLiteral("Manage Your To-Do List"),
    QStringLiteral("Change Your Settings"),     QStringLiteral("Miscellaneous"),
    QStringLiteral("Help and Support"),
};

}  // namespace

// The tour's window as a new user meets it: pages changed by Next, Previous, Enter and the
// topic links, closed by Close or Esc from anywhere.
class TestTour : public QObject {
  Q_OBJECT

private slots:
  void init() {
    Form = std::make_unique<TFrmMain>();
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    PageCtrl = Form->findChild<QTabWidget*>(QStringLiteral("PageCtrl"));
    Prev = Form->findChild<QPushButton*>(QStringLiteral("BitBtnPrev"));
    Next = Form->findChild<QPushButton*>(QStringLiteral("BitBtnNext"));
    Close = Form->findChild<QPushButton*>(QStringLiteral("BitBtnClose"));
    QVERIFY(PageCtrl && Prev && Next && Close);
  }

  void cleanup() { Form.reset(); }

  void topicLinksReadOnADarkWindow() {
    QPalette Dark;
    Dark.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
    Dark.setColor(QPalette::WindowText, Qt::white);
    Dark.setColor(QPalette::Link, QColor(0, 0, 0xff));
    const QPalette Before = QApplication::palette();
    QApplication::setPalette(Dark);
    Form = std::make_unique<TFrmMain>();
    auto* Link = Form->findChild<QLabel*>(QStringLiteral("LblTopic1"));
    QApplication::setPalette(Before);
    QVERIFY(Link);
    QCOMPARE(Link->palette().color(QPalette::WindowText), QColor(Qt::white));
    QVERIFY(Link->font().underline());
  }

  void startsOnTheWelcomePage() {
    QCOMPARE(Form->windowTitle(), QStringLiteral("Tasklume - Getting Started Tour"));
    QCOMPARE(PageCtrl->currentIndex(), 0);
    QVERIFY(!Prev->isVisible());
    QVERIFY(Next->isVisible());
    QVERIFY(Next->isDefault());
    QVERIFY(!PageCtrl->tabBar()->isVisible());
  }

  void everyPageHasItsHeading() {
    QCOMPARE(PageCtrl->count(), 7);
    for (int Index = 0; Index < PageCtrl->count(); ++Index) {
      auto* Heading = PageCtrl->widget(Index)->findChild<QLabel*>(QStringLiteral("LblHeading"));
      QVERIFY(Heading);
      QCOMPARE(Heading->text(), Headings[Index]);
    }
  }

  void nextToTheLastPageAndBack() {
    for (int Click = 1; Click <= 6; ++Click) {
      QTest::mouseClick(Next, Qt::LeftButton);
      QCOMPARE(PageCtrl->currentIndex(), Click);
      QVERIFY(Prev->isVisible());
    }
    QVERIFY(!Next->isVisible());
    QTest::mouseClick(Prev, Qt::LeftButton);
    QCOMPARE(PageCtrl->currentIndex(), 5);
    QVERIFY(Next->isVisible());
    for (int Click = 1; Click <= 5; ++Click)
      QTest::mouseClick(Prev, Qt::LeftButton);
    QCOMPARE(PageCtrl->currentIndex(), 0);
    QVERIFY(!Prev->isVisible());
  }

  void topicLinksJumpToTheirPages_data() {
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<int>("Page");
    for (int Page = 1; Page <= 6; ++Page)
      QTest::newRow(qPrintable(Headings[Page])) << Headings[Page] << Page;
  }

  void topicLinksJumpToTheirPages() {
    QFETCH(QString, Caption);
    QFETCH(int, Page);
    auto* Link = PageCtrl->widget(0)->findChild<QLabel*>(QStringLiteral("LblTopic%1").arg(Page));
    QVERIFY(Link);
    QCOMPARE(Link->text(), Caption);
    QVERIFY(Link->font().underline());
    QCOMPARE(Link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(Link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(Link, Qt::LeftButton);
    QCOMPARE(PageCtrl->currentIndex(), Page);
    QVERIFY(Prev->isVisible());
    QCOMPARE(Next->isVisible(), Page != 6);
  }

  // Enter presses Next while there is one to press.
  void enterPressesNextUpToTheLastPage() {
    for (int Press = 1; Press <= 6; ++Press) {
      QTest::keyClick(Form->windowHandle(), Qt::Key_Return);
      QCOMPARE(PageCtrl->currentIndex(), Press);
    }
    QTest::keyClick(Form->windowHandle(), Qt::Key_Return);
    QCOMPARE(PageCtrl->currentIndex(), 6);
    QVERIFY(Form->isVisible());
  }

  // With the focus on Previous, Enter still means Next.
  void enterOnPreviousMeansNext() {
    QTest::mouseClick(Next, Qt::LeftButton);
    QTest::mouseClick(Next, Qt::LeftButton);
    Prev->setFocus();
    QTest::keyClick(Form->windowHandle(), Qt::Key_Return);
    QCOMPARE(PageCtrl->currentIndex(), 3);
  }

  void escapeClosesFromAnyPage_data() {
    QTest::addColumn<int>("Page");
    for (int Page = 0; Page <= 6; ++Page)
      QTest::newRow(qPrintable(QString::number(Page))) << Page;
  }

  void escapeClosesFromAnyPage() {
    QFETCH(int, Page);
    Form->JumpPage(Page);
    QTest::keyClick(Form->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!Form->isVisible());
  }

  void closeCloses() {
    QTest::mouseClick(Close, Qt::LeftButton);
    QTRY_VERIFY(!Form->isVisible());
  }

  // Every screenshot is in the program and named by its hint.
  void everyPictureIsThere() {
    const QList<QLabel*> Pictures =
        Form->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Img_")));
    QVERIFY(Pictures.size() >= 8);
    for (const QLabel* Picture : Pictures) {
      QVERIFY2(!Picture->pixmap().isNull(), qPrintable(Picture->objectName()));
      QVERIFY(!Picture->toolTip().isEmpty());
      QVERIFY2(Picture->parentWidget()->rect().contains(Picture->geometry()),
               qPrintable(Picture->objectName()));
    }
  }

private:
  std::unique_ptr<TFrmMain> Form;
  QTabWidget* PageCtrl = nullptr;
  QPushButton* Prev = nullptr;
  QPushButton* Next = nullptr;
  QPushButton* Close = nullptr;
};

QTEST_MAIN(TestTour)
#include "tst_tour.moc"
