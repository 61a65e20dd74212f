#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <QtTest>

#include "common/Globals.h"
#include "common/Shell.h"
#include "support/HelpWindow.h"
#include "support/ModalAnswer.h"

namespace {

// The topics the program's Help commands and F1 keys open.
const char* const ProgramTopics[] = {
    "::/index.htm",
    "::/todolist.htm",
    "::/itemdlg.htm",
    "::/export.htm",
    "::/import.htm",
    "::/settings.htm#appearance",
    "::/settings.htm#listpos",
    "::/settings.htm#categ",
    "::/settings.htm#misc",
};

QString ManualDir() { return AppDir + QStringLiteral("help/"); }

QString ReadText(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

// What a page holds once the help window has parsed it, so that markup the viewer drops or
// misreads cannot pass for a working link.
struct TPage {
  QStringList Links;
  QStringList Anchors;
  QStringList Pictures;
  QColor HeadingColor;
};

void CollectFragments(const QTextBlock& Block, TPage& Page) {
  for (auto It = Block.begin(); !It.atEnd(); ++It) {
    const QTextCharFormat Format = It.fragment().charFormat();
    Page.Anchors += Format.anchorNames();
    if (Format.isAnchor() && !Format.anchorHref().isEmpty())
      Page.Links += Format.anchorHref();
    if (Format.isImageFormat())
      Page.Pictures += Format.toImageFormat().name();
  }
}

TPage ParsePage(const QString& Path) {
  QTextBrowser Viewer;
  Viewer.setSource(QUrl::fromLocalFile(Path));
  TPage Page;
  for (QTextBlock Block = Viewer.document()->begin(); Block.isValid(); Block = Block.next()) {
    CollectFragments(Block, Page);
    if (Block.blockFormat().headingLevel() == 1 && !Page.HeadingColor.isValid())
      Page.HeadingColor = Block.charFormat().foreground().color();
  }
  return Page;
}

void CloseHelpViewer() {
  if (QWidget* Window = VisibleHelpWindow())
    Window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click as the window system delivers it, so that a window a modal dialog blocks never sees it.
void ClickThroughWindow(QWidget* Control) {
  QWidget* Window = Control->window();
  QTest::mouseClick(Window->windowHandle(), Qt::LeftButton, {},
                    Control->mapTo(Window, Control->rect().center()));
}

QString PageShown() {
  QTextBrowser* Viewer = VisibleHelpViewer();
  return Viewer ? Viewer->source().fileName() : QString();
}

// Where the viewer must have scrolled for an anchor: its line at the top, unless the page ends
// before the anchor could get there.
int ExpectedScroll(QTextBrowser* Viewer, const QString& Anchor) {
  if (Anchor.isEmpty())
    return 0;
  QTextDocument* Document = Viewer->document();
  for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
      if (It.fragment().charFormat().anchorNames().contains(Anchor)) {
        const qreal Top = Document->documentLayout()->blockBoundingRect(Block).top();
        return qMin(qRound(Top), Viewer->verticalScrollBar()->maximum());
      }
    }
  }
  return -1;
}

void VerifyViewerShows(const QString& Path, const QString& Anchor) {
  QTextBrowser* Viewer = VisibleHelpViewer();
  QVERIFY(Viewer);
  QCOMPARE(Viewer->source().toLocalFile(), Path);
  QCOMPARE(Viewer->source().fragment(), Anchor);
  QTRY_VERIFY(qAbs(Viewer->verticalScrollBar()->value() - ExpectedScroll(Viewer, Anchor)) <= 1);
}

}  // namespace

class TestHelp : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QVERIFY(m_Home.isValid());
    qputenv("HOME", m_Home.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // The manual lies beside the test program as it does beside the real one.
    AppDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  }

  void cleanup() { CloseHelpViewer(); }

  void topicOpensItsPageAtItsAnchor_data() {
    QTest::addColumn<QString>("Topic");
    for (const char* Topic : ProgramTopics)
      QTest::newRow(Topic) << QString::fromLatin1(Topic);
  }

  void topicOpensItsPageAtItsAnchor() {
    QFETCH(QString, Topic);
    const QString Target = Topic.mid(3);
    const QString Page = Target.section(QLatin1Char('#'), 0, 0);
    const QString Anchor = Target.section(QLatin1Char('#'), 1);
    const QString Path = ManualDir() + Page;
    QVERIFY2(QFileInfo::exists(Path), qPrintable(Path));
    if (!Anchor.isEmpty()) {
      QVERIFY(ReadText(Path).contains(QStringLiteral("name=\"%1\"").arg(Anchor)));
      QVERIFY(ParsePage(Path).Anchors.contains(Anchor));
    }
    ShowHelpTopic(Topic);  // into a new window that is not shown yet
    VerifyViewerShows(Path, Anchor);
    if (QTest::currentTestFailed())
      return;
    ShowHelpTopic(QStringLiteral("::/index.htm"));
    ShowHelpTopic(Topic);  // and again in the window already open elsewhere
    VerifyViewerShows(Path, Anchor);
  }

  void backReturnsAndCloseEnds() {
    ShowHelpTopic(QStringLiteral("::/index.htm"));
    QWidget* Window = VisibleHelpWindow();
    QVERIFY(Window);
    auto* Back = Window->findChild<QPushButton*>(QStringLiteral("HelpBack"));
    QVERIFY(Back);
    QVERIFY(!Back->isEnabled());
    ShowHelpTopic(QStringLiteral("::/settings.htm#categ"));
    QVERIFY(Back->isEnabled());
    QTest::mouseClick(Back, Qt::LeftButton);
    QCOMPARE(PageShown(), QStringLiteral("index.htm"));
    QVERIFY(!Back->isEnabled());
    QTest::mouseClick(Window->findChild<QPushButton*>(QStringLiteral("HelpClose")), Qt::LeftButton);
    QVERIFY(!VisibleHelpWindow());
  }

  void contentsShowsTheIndex() {
    ShowHelpTopic(QStringLiteral("::/settings.htm#misc"));
    QTest::mouseClick(VisibleHelpWindow()->findChild<QPushButton*>(QStringLiteral("HelpContents")),
                      Qt::LeftButton);
    QCOMPARE(PageShown(), QStringLiteral("index.htm"));
  }

  // Help is mostly asked for from modal dialogs; the manual must take clicks while one is open,
  // whether it opened from the dialog or was open before it.
  void usableWhileAModalDialogIsOpen_data() {
    QTest::addColumn<bool>("OpenBefore");
    QTest::newRow("opened from the dialog") << false;
    QTest::newRow("open before the dialog") << true;
  }

  void usableWhileAModalDialogIsOpen() {
    QFETCH(bool, OpenBefore);
    if (OpenBefore)
      ShowHelpTopic(QStringLiteral("::/index.htm"));
    QDialog Dialog;
    QStringList Seen;
    WhenModalShows([&Seen, OpenBefore](QWidget* Modal) {
      if (!OpenBefore)
        ShowHelpTopic(QStringLiteral("::/index.htm"));
      ShowHelpTopic(QStringLiteral("::/itemdlg.htm"));
      Seen += PageShown();
      if (QWidget* Window = VisibleHelpWindow()) {
        ClickThroughWindow(Window->findChild<QPushButton*>(QStringLiteral("HelpBack")));
        Seen += PageShown();
        ClickThroughWindow(Window->findChild<QPushButton*>(QStringLiteral("HelpClose")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
      Seen += VisibleHelpWindow() ? QStringLiteral("open") : QStringLiteral("closed");
      Modal->close();
    });
    Dialog.exec();
    QCOMPARE(Seen, (QStringList{QStringLiteral("itemdlg.htm"), QStringLiteral("index.htm"),
                                QStringLiteral("closed")}));
  }

  void pageLinksReachPagesAndAnchors_data() {
    QTest::addColumn<QString>("Page");
    const QStringList Pages = QDir(ManualDir()).entryList({QStringLiteral("*.htm")}, QDir::Files);
    QVERIFY(!Pages.isEmpty());
    for (const QString& Page : Pages)
      QTest::newRow(qPrintable(Page)) << Page;
  }

  void pageLinksReachPagesAndAnchors() {
    QFETCH(QString, Page);
    const QUrl PageUrl = QUrl::fromLocalFile(ManualDir() + Page);
    const TPage Content = ParsePage(PageUrl.toLocalFile());
    QVERIFY(!Content.Links.isEmpty());
    for (const QString& Link : Content.Links) {
      QVERIFY2(QUrl(Link).isRelative(), qPrintable(Link));
      const QUrl Target = PageUrl.resolved(QUrl(Link));
      const QString TargetPath = Target.toLocalFile();
      QVERIFY2(QFileInfo(TargetPath).isFile() && TargetPath.endsWith(QLatin1String(".htm")),
               qPrintable(Link));
      if (Target.hasFragment())
        QVERIFY2(ParsePage(TargetPath).Anchors.contains(Target.fragment()), qPrintable(Link));
    }
    for (const QString& Picture : Content.Pictures)
      QVERIFY2(!QImage(PageUrl.resolved(QUrl(Picture)).toLocalFile()).isNull(),
               qPrintable(Picture));
  }

  // A reader who cannot see a picture hears what it shows.
  void everyPictureSaysWhatItShows_data() { pageLinksReachPagesAndAnchors_data(); }

  void everyPictureSaysWhatItShows() {
    QFETCH(QString, Page);
    const QString Text = ReadText(ManualDir() + Page);
    static const QRegularExpression Picture(QStringLiteral("<img\\b[^>]*>"));
    static const QRegularExpression Alt(QStringLiteral("\\balt=\"[^\"]*\\w[^\"]*\""));
    for (auto It = Picture.globalMatch(Text); It.hasNext();) {
      const QString Tag = It.next().captured();
      QVERIFY2(Alt.match(Tag).hasMatch(), qPrintable(Tag));
    }
  }

  // A screenshot stands in its paragraph with the paragraph's margins around it, not the extra
  // lines a text's line height would add at a picture's height.
  void picturesLeaveNoGapBelow_data() { pageLinksReachPagesAndAnchors_data(); }

  void picturesLeaveNoGapBelow() {
    QFETCH(QString, Page);
    QTextBrowser Viewer;
    Viewer.resize(760, 600);
    Viewer.setSource(QUrl::fromLocalFile(ManualDir() + Page));
    Viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Viewer));
    QAbstractTextDocumentLayout* Layout = Viewer.document()->documentLayout();
    for (QTextBlock Block = Viewer.document()->begin(); Block.next().isValid();
         Block = Block.next()) {
      if (Block.text().trimmed() != QString(QChar::ObjectReplacementCharacter) ||
          QTextCursor(Block).currentTable())
        continue;
      const qreal Gap =
          Layout->blockBoundingRect(Block.next()).top() - Layout->blockBoundingRect(Block).bottom();
      QVERIFY2(Gap <= 32, qPrintable(QStringLiteral("%1 under a picture").arg(Gap)));
    }
  }

  void everyPageUsesTheSharedStyle_data() { pageLinksReachPagesAndAnchors_data(); }

  void everyPageUsesTheSharedStyle() {
    QFETCH(QString, Page);
    const QString Text = ReadText(ManualDir() + Page);
    const QRegularExpression StyleLink(
        QStringLiteral("<link rel=\"stylesheet\"[^>]*href=\"([^\"]+)\""));
    const QRegularExpressionMatch Match = StyleLink.match(Text);
    QVERIFY(Match.hasMatch());
    QVERIFY(QFileInfo::exists(ManualDir() + Match.captured(1)));
    QVERIFY(!Text.contains(QLatin1String("<script"), Qt::CaseInsensitive));
    // The headings' colour comes only from the style sheet, so it shows the sheet was applied.
    QCOMPARE(ParsePage(ManualDir() + Page).HeadingColor, QColor(0x1d, 0x37, 0x68));
  }

  // The windows' captions say "color" and "center"; the manual names them the same way.
  void spellsAsTheCaptions_data() { pageLinksReachPagesAndAnchors_data(); }

  void spellsAsTheCaptions() {
    QFETCH(QString, Page);
    static const QRegularExpression British(QStringLiteral("\\b(colour|centre|centred|grey)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch Match = British.match(ReadText(ManualDir() + Page));
    QVERIFY2(!Match.hasMatch(), qPrintable(Match.captured()));
  }

  void contentsLinkEveryPage() {
    QStringList Linked;
    for (const QString& Link : ParsePage(ManualDir() + QStringLiteral("index.htm")).Links)
      Linked += QUrl(Link).path();
    for (const QString& Page : QDir(ManualDir()).entryList({QStringLiteral("*.htm")}, QDir::Files))
      QVERIFY2(Linked.contains(Page), qPrintable(Page));
  }

private:
  QTemporaryDir m_Home;
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
