#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

#include "ManageFixture.h"
#include "common/Globals.h"
#include "common/ListRenderer.h"
#include "common/Shell.h"
#include "forms/Form_Export.h"
#include "forms/Form_Import.h"
#include "support/Unprivileged.h"

namespace {

qint32 DayOf(int Year, int Month, int Day) {
  return qint32(DayZero.daysTo(QDate(Year, Month, Day)));
}

QByteArray FileBytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
}

void WriteBytes(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  File.write(Bytes);
}

// Takes the error box that comes up, clicking its OK, and hands back its text.
void TakeErrorBox(QString* Text) {
  WhenModalShows([Text](QWidget* Modal) {
    auto* Box = qobject_cast<QMessageBox*>(Modal);
    QVERIFY(Box);
    *Text = Box->text();
    Box->button(QMessageBox::Ok)->click();
  });
}

QStringList Texts(std::initializer_list<const char*> Items) {
  QStringList List;
  for (const char* Item : Items)
    List << QString::fromUtf8(Item);
  return List;
}

QStringList Descriptions() {
  QStringList Texts;
  for (int Index = 0; Index < ToDoList->Count(); ++Index)
    Texts << ToDoList->Item(Index)->Description;
  return Texts;
}

}  // namespace

class TestWizards : public QObject {
  Q_OBJECT

  std::unique_ptr<TManageFixture> m_Fixture;

  QString Path(const QString& Name) const {
    return m_Fixture->Dir.path() + QLatin1Char('/') + Name;
  }

  // Runs the export wizard non-modally through its pages: the format radio, Next, the path,
  // Next. Returns the wizard on the page it ended on.
  std::unique_ptr<TFrmExport> Export(QRadioButton* TFrmExport::*Format, const QString& Target) {
    auto Wizard = std::make_unique<TFrmExport>();
    Wizard->show();
    ((*Wizard).*Format)->click();
    Wizard->BitBtnNext->click();
    Wizard->LblEdtPath->setText(Target);
    Wizard->BitBtnNext->click();
    return Wizard;
  }

  // The same for the import wizard; a replace question is answered Yes.
  std::unique_ptr<TFrmImport> Import(QRadioButton* TFrmImport::*Method, const QString& Source) {
    auto Wizard = std::make_unique<TFrmImport>();
    Wizard->show();
    ((*Wizard).*Method)->click();
    if (Method == &TFrmImport::RdReplace)
      ClickMessageBoxButton(QMessageBox::Yes);
    Wizard->BitBtnNext->click();
    Wizard->LblEdtPath->setText(Source);
    Wizard->BitBtnNext->click();
    return Wizard;
  }

  void WriteBackup(const QString& File, const QList<QPair<QString, QString>>& Items) {
    TToDoList Backup(File);
    for (const auto& [Description, Category] : Items) {
      auto* Item = new TToDoItem;
      Item->Description = Description;
      Item->Category = Category;
      Backup.Add(Item);
    }
    Backup.Save();
    Backup.ClearItems();
  }

private slots:
  void init() {
    m_Fixture = std::make_unique<TManageFixture>();
    QDir::setCurrent(m_Fixture->Dir.path());
  }
  void cleanup() { m_Fixture.reset(); }

  void plainTextIsTheDocumentedListing() {
    Settings->SetDateFormat(QStringLiteral("mm/dd/yy"));
    TToDoItem* First = TManageFixture::AddItem(QStringLiteral("Call the bank"), DayOf(2005, 5, 13),
                                               QStringLiteral("Home"));
    First->Created = DayOf(2005, 5, 12);
    TToDoItem* Second = TManageFixture::AddItem(QStringLiteral("Hidden"));
    Second->Show = false;
    Second->Created = 0;
    Second->Edited = DayOf(2005, 6, 1);
    auto Wizard = Export(&TFrmExport::RdTxt, Path(QStringLiteral("list.txt")));
    QCOMPARE(Wizard->PageCtrl->currentIndex(), 2);
    QCOMPARE(FileBytes(Path(QStringLiteral("list.txt"))),
             QByteArray("To-Do Item No.1\r\nDescription: Call the bank\r\nCategory: Home\r\n"
                        "Created on: 05/12/05\r\nLast edited on: \r\nDeadline: 05/13/05\r\n\r\n"
                        "To-Do Item No.2\r\nDescription: Hidden\r\nCategory: \r\n"
                        "Created on: 12/30/99\r\nLast edited on: 06/01/05\r\nDeadline: \r\n\r\n"));
    QCOMPARE(Wizard->LblFile->text(),
             QStringLiteral("File \"list.txt\" is successfully exported to:"));
    QCOMPARE(Wizard->LblPath->text(), m_Fixture->Dir.path() + QLatin1Char('/'));
    QVERIFY(Wizard->ChkOpen->isVisibleTo(Wizard.get()));
    QVERIFY(Wizard->BitBtnFinish->isVisibleTo(Wizard.get()));
    QVERIFY(!Wizard->BitBtnNext->isVisibleTo(Wizard.get()));
  }

  void emptyListExports() {
    Export(&TFrmExport::RdTxt, Path(QStringLiteral("empty.txt")));
    QCOMPARE(FileBytes(Path(QStringLiteral("empty.txt"))), QByteArray());
    auto Wizard = Export(&TFrmExport::RdFormat, Path(QStringLiteral("empty.tlm")));
    QVERIFY(!Wizard->ChkOpen->isVisibleTo(Wizard.get()));
    QVERIFY(TToDoList::IsListFile(Path(QStringLiteral("empty.tlm"))));
  }

  void bitmapIsTheDesktopPanel() {
    TManageFixture::AddItems(3);
    Export(&TFrmExport::RdBmp, Path(QStringLiteral("panel.bmp")));
    const QString File = Path(QStringLiteral("panel.bmp"));
    QCOMPARE(FileBytes(File).mid(28, 2), QByteArray("\x18\x00", 2));  // 24 bits per pixel
    QImage Panel;
    RenderList(Panel);
    QCOMPARE(QImage(File).convertToFormat(QImage::Format_RGB888),
             Panel.convertToFormat(QImage::Format_RGB888));
  }

  void backupKeepsTheFilesOtherSections() {
    const QString File = Path(QStringLiteral("backup.tlm"));
    WriteBytes(File, "[Mine]\r\nKeep=1\r\n[ToDoList]\r\nCount=0\r\n");
    TManageFixture::AddItem(QStringLiteral("a"));
    Export(&TFrmExport::RdFormat, File);
    const QByteArray Bytes = FileBytes(File);
    QVERIFY(Bytes.startsWith("[Mine]\r\nKeep=1\r\n"));
    TToDoList Back(File);
    Back.Load();
    QCOMPARE(Back.Count(), 1);
    Back.ClearItems();
  }

  void refusedTargetsKeepTheWizardOnThePathPage_data() {
    QTest::addColumn<QString>("Target");
    QTest::addColumn<bool>("InDataFolder");
    QTest::addColumn<QString>("Message");
    const QString Invalid = QStringLiteral(
        "The path you specified is invalid.\n\nPlease enter or browse for another path.");
    QTest::newRow("no folder") << QStringLiteral("list.txt") << false << Invalid;
    QTest::newRow("missing folder")
        << QStringLiteral("/nonexistent-folder/list.txt") << false << Invalid;
    QTest::newRow("a folder") << QStringLiteral("sub/") << false
                              << QStringLiteral("Cannot create file");
    QTest::newRow("own list") << QStringLiteral("list.cfg") << true
                              << QStringLiteral("holds your own");
    // The next composition writes into it and gives it the picture's name.
    QTest::newRow("own picture's spare") << QStringLiteral("tolistbk.bmp.tasklume-spare") << true
                                         << QStringLiteral("holds your own");
  }
  void refusedTargetsKeepTheWizardOnThePathPage() {
    QFETCH(QString, Target);
    QFETCH(bool, InDataFolder);
    QFETCH(QString, Message);
    QDir(m_Fixture->Dir.path()).mkdir(QStringLiteral("sub"));
    const QString Own = UserDir + QStringLiteral("list.cfg");
    WriteBytes(Own, "[ToDoList]\r\nCount=0\r\n");
    const QString Full = InDataFolder ? UserDir + Target : Target;
    QString Shown;
    TakeErrorBox(&Shown);
    auto Wizard = Export(&TFrmExport::RdTxt, Full);
    QVERIFY2(Shown.replace(QLatin1Char('\r'), QLatin1Char('\n')).contains(Message),
             qPrintable(Shown));
    QCOMPARE(Wizard->PageCtrl->currentIndex(), 1);
    QCOMPARE(FileBytes(Own), QByteArray("[ToDoList]\r\nCount=0\r\n"));
  }

  void readOnlyTargetIsRefused() {
    const QString Folder = Path(QStringLiteral("sub"));
    QDir().mkdir(Folder);
    const QString Locked = Folder + QStringLiteral("/locked.txt");
    WriteBytes(Locked, "keep");
    QVERIFY(QFile::setPermissions(Locked, QFileDevice::ReadOwner));
    TManageFixture::AddItem(QStringLiteral("a"));
    TUnprivileged AsUser({m_Fixture->Dir.path(), Folder, Locked});
    QString Shown;
    TakeErrorBox(&Shown);
    auto Wizard = Export(&TFrmExport::RdTxt, Locked);
    QVERIFY2(Shown.startsWith(QStringLiteral("Cannot create file \"") + Locked), qPrintable(Shown));
    QCOMPARE(Wizard->PageCtrl->currentIndex(), 1);
    QCOMPARE(FileBytes(Locked), QByteArray("keep"));
  }

  // Another user's link in a shared folder such as /tmp would choose which of the user's files
  // the export rewrites; every format refuses it with a message that says why.
  void exportRefusesAnotherUsersLinkInASharedFolder_data() {
    QTest::addColumn<QRadioButton * TFrmExport::*>("Format");
    QTest::newRow("bitmap") << &TFrmExport::RdBmp;
    QTest::newRow("plain text") << &TFrmExport::RdTxt;
    QTest::newRow("backup") << &TFrmExport::RdFormat;
  }
  void exportRefusesAnotherUsersLinkInASharedFolder() {
    QFETCH(QRadioButton * TFrmExport::*, Format);
    if (::geteuid() != 0)
      QSKIP("Only root can make a link another user's");
    const QString Shared = Path(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(Shared));
    QCOMPARE(::chmod(QFile::encodeName(Shared).constData(), 01777), 0);
    const QString Victim = Path(QStringLiteral("secret"));
    WriteBytes(Victim, "keep");
    const QString Link = Shared + QStringLiteral("/list.txt");
    QVERIFY(QFile::link(Victim, Link));
    constexpr uid_t Nobody = 65534;
    QCOMPARE(::lchown(QFile::encodeName(Link).constData(), Nobody, Nobody), 0);
    TManageFixture::AddItem(QStringLiteral("a"));
    QString Shown;
    TakeErrorBox(&Shown);
    auto Wizard = Export(Format, Link);
    QVERIFY2(Shown.contains(QStringLiteral("is a symbolic link that another user made")),
             qPrintable(Shown));
    QCOMPARE(Wizard->PageCtrl->currentIndex(), 1);
    QCOMPARE(FileBytes(Victim), QByteArray("keep"));
  }

  void pathStartsAsTheFormatsFileInTheDocumentsFolder_data() {
    QTest::addColumn<QRadioButton * TFrmExport::*>("Format");
    QTest::addColumn<QString>("Name");
    QTest::newRow("bitmap") << &TFrmExport::RdBmp << "my to-do list.bmp";
    QTest::newRow("plain text") << &TFrmExport::RdTxt << "my to-do list.txt";
    QTest::newRow("backup") << &TFrmExport::RdFormat << "my to-do list.tlm";
  }
  void pathStartsAsTheFormatsFileInTheDocumentsFolder() {
    QFETCH(QRadioButton * TFrmExport::*, Format);
    TFrmExport Wizard;
    Wizard.show();
    Wizard.BitBtnNext->click();
    Wizard.LblEdtPath->setText(QStringLiteral("/tmp/x.txt"));
    // Back for another format and forward again: the path follows the format.
    Wizard.BitBtnPrev->click();
    QCOMPARE(Wizard.PageCtrl->currentIndex(), 0);
    QVERIFY(!Wizard.BitBtnPrev->isVisibleTo(&Wizard));
    (Wizard.*Format)->click();
    Wizard.BitBtnNext->click();
    QFETCH(QString, Name);
    QCOMPARE(Wizard.LblEdtPath->text(), MyDocumentsFolder() + QLatin1Char('/') + Name);
    // Next on the offered path exports there at once.
    TManageFixture::AddItem(QStringLiteral("a"));
    Wizard.BitBtnNext->click();
    QCOMPARE(Wizard.PageCtrl->currentIndex(), 2);
    QVERIFY(QFileInfo(MyDocumentsFolder() + QLatin1Char('/') + Name).size() > 0);
  }

  void typedNameGetsTheFormatsExtension_data() {
    QTest::addColumn<QRadioButton * TFrmExport::*>("Format");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Written");
    QTest::newRow("bitmap") << &TFrmExport::RdBmp << "panel"
                            << "panel.bmp";
    QTest::newRow("plain text") << &TFrmExport::RdTxt << "list"
                                << "list.txt";
    QTest::newRow("backup") << &TFrmExport::RdFormat << "backup"
                            << "backup.tlm";
    QTest::newRow("own extension kept") << &TFrmExport::RdTxt << "list.md"
                                        << "list.md";
    QTest::newRow("other format's extension kept") << &TFrmExport::RdTxt << "list.tlm"
                                                   << "list.tlm";
    QTest::newRow("leading dot is no extension") << &TFrmExport::RdTxt << ".list"
                                                 << ".list.txt";
    QTest::newRow("dotted folder") << &TFrmExport::RdTxt << "v1.0/list"
                                   << "v1.0/list.txt";
  }
  void typedNameGetsTheFormatsExtension() {
    QFETCH(QRadioButton * TFrmExport::*, Format);
    QFETCH(QString, Typed);
    QFETCH(QString, Written);
    QDir(m_Fixture->Dir.path()).mkdir(QStringLiteral("v1.0"));
    TManageFixture::AddItem(QStringLiteral("a"));
    auto Wizard = Export(Format, Path(Typed));
    QCOMPARE(Wizard->PageCtrl->currentIndex(), 2);
    QCOMPARE(Wizard->LblEdtPath->text(), Path(Written));
    QVERIFY(QFileInfo(Path(Written)).size() > 0);
    QVERIFY(Typed == Written || !QFileInfo::exists(Path(Typed)));
    QCOMPARE(Wizard->LblFile->text(),
             QStringLiteral("File \"%1\" is successfully exported to:").arg(FileNamePart(Written)));
  }

  void browseOffersTheDefaultNameAndExtension() {
    TFrmExport Wizard;
    Wizard.show();
    Wizard.RdTxt->click();
    Wizard.BitBtnNext->click();
    Wizard.LblEdtPath->setText(QStringLiteral("  /nonexistent-folder/  "));
    QString Offered;
    WhenModalShows([&Offered](QWidget* Modal) {
      auto* Dialog = qobject_cast<QFileDialog*>(Modal);
      QVERIFY(Dialog);
      Offered = Dialog->windowTitle() + QLatin1Char('|') +
                Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    });
    Wizard.SpdBtnBrowse->click();
    QCOMPARE(Offered, QStringLiteral("Export to...|my to-do list"));
    QCOMPARE(QFileInfo(Wizard.LblEdtPath->text()).fileName(), QStringLiteral("my to-do list.txt"));
    QCOMPARE(FolderPart(Wizard.LblEdtPath->text()), MyDocumentsFolder() + QLatin1Char('/'));
  }

  void importMethods_data() {
    QTest::addColumn<QString>("Method");
    QTest::addColumn<QStringList>("Result");
    QTest::newRow("replace") << QStringLiteral("RdReplace") << Texts({"A", "B", "C"});
    QTest::newRow("append") << QStringLiteral("RdEnd") << Texts({"X", "Y", "A", "B", "C"});
    QTest::newRow("insert") << QStringLiteral("RdBeginning") << Texts({"A", "B", "C", "X", "Y"});
  }
  void importMethods() {
    QFETCH(QString, Method);
    QFETCH(QStringList, Result);
    TManageFixture::AddItem(QStringLiteral("X"));
    TManageFixture::AddItem(QStringLiteral("Y"));
    const QString File = Path(QStringLiteral("abc.tlm"));
    WriteBackup(File,
                {{QStringLiteral("A"), {}}, {QStringLiteral("B"), {}}, {QStringLiteral("C"), {}}});
    auto* Manage = m_Fixture->Open();
    QVERIFY(Manage);
    QRadioButton* TFrmImport::*Choice =
        Method == QLatin1String("RdReplace") ? &TFrmImport::RdReplace
        : Method == QLatin1String("RdEnd")   ? &TFrmImport::RdEnd
                                             : &TFrmImport::RdBeginning;
    auto Wizard = Import(Choice, File);
    QCOMPARE(Descriptions(), Result);
    QCOMPARE(Wizard->LblListInfo->text(), QStringLiteral("3 to-do items are imported."));
    QCOMPARE(Manage->LVModel->rowCount(), Result.size());  // the open Manage window was told
  }

  void importingTwiceDoubles() {
    const QString File = Path(QStringLiteral("two.tlm"));
    WriteBackup(File, {{QStringLiteral("A"), {}}, {QStringLiteral("B"), {}}});
    Import(&TFrmImport::RdEnd, File);
    Import(&TFrmImport::RdEnd, File);
    QCOMPARE(Descriptions(), (Texts({"A", "B", "A", "B"})));
    // The backup names its items by UID; the second import's are other items, of UIDs their own.
    QSet<QString> Uids;
    for (int Index = 0; Index < ToDoList->Count(); ++Index)
      Uids.insert(ToDoList->Item(Index)->Uid);
    QCOMPARE(Uids.size(), ToDoList->Count());
  }

  void categoriesMergeWithoutRegardToCase() {
    Settings->SetCategories({QStringLiteral("Home")});
    TManageFixture::AddItem(QStringLiteral("old"), -1, QStringLiteral("Lost"));
    const QString File = Path(QStringLiteral("cat.tlm"));
    WriteBackup(File, {{QStringLiteral("a"), QStringLiteral("home")},
                       {QStringLiteral("b"), QStringLiteral("Garden")},
                       {QStringLiteral("c"), QStringLiteral("garden")},
                       {QStringLiteral("d"), {}}});
    auto Wizard = Import(&TFrmImport::RdEnd, File);
    QCOMPARE(Settings->Categories(), (Texts({"Home", "Lost", "Garden"})));
    QStringList Categories;
    for (int Index = 0; Index < ToDoList->Count(); ++Index)
      Categories << ToDoList->Item(Index)->Category;
    QCOMPARE(Categories, (Texts({"Lost", "Home", "Garden", "Garden", ""})));
    QCOMPARE(
        Wizard->LblListInfo->text(),
        QStringLiteral("4 to-do items are imported.\n"
                       "In addition, 2 categories are imported along with these to-do items."));
  }

  void replaceAnsweredNoStaysOnTheFirstPage() {
    TFrmImport Wizard;
    Wizard.show();
    ClickMessageBoxButton(QMessageBox::No);
    Wizard.BitBtnNext->click();
    QCOMPARE(Wizard.PageCtrl->currentIndex(), 0);
  }

  void replaceTakesOnlyARealList_data() {
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<QStringList>("Result");
    QTest::newRow("empty list file") << QByteArray("[ToDoList]\r\nCount=0\r\n") << QStringList();
    QTest::newRow("a text file") << QByteArray("Dear diary,\nnothing today.\n") << Texts({"X"});
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << Texts({"X"});
  }
  void replaceTakesOnlyARealList() {
    QFETCH(QByteArray, Content);
    QFETCH(QStringList, Result);
    TManageFixture::AddItem(QStringLiteral("X"));
    const QString File = Path(QStringLiteral("other"));
    WriteBytes(File, Content);
    auto Wizard = Import(&TFrmImport::RdReplace, File);
    QCOMPARE(Descriptions(), Result);
    QCOMPARE(Wizard->LblListInfo->text(), QStringLiteral("0 to-do items are imported."));
  }

  void missingFileIsRefused() {
    TManageFixture::AddItem(QStringLiteral("X"));
    QString Shown;
    TakeErrorBox(&Shown);
    auto Wizard = Import(&TFrmImport::RdEnd, QStringLiteral("  "));
    QCOMPARE(
        Shown,
        QStringLiteral(
            "The file you specified does not exist.\n\nPlease enter or browse for another file."));
    QCOMPARE(Wizard->PageCtrl->currentIndex(), 1);
    QCOMPARE(Descriptions(), Texts({"X"}));
  }

  void manageWindowOpensTheWizardsModally() {
    TManageFixture::AddItem(QStringLiteral("X"));
    auto* Manage = m_Fixture->Open();
    QVERIFY(Manage);
    QStringList Shown;
    for (QToolButton* Button : {Manage->SpdBtnExport, Manage->SpdBtnImport}) {
      WhenModalShows([&Shown](QWidget* Modal) {
        Shown << Modal->windowTitle();
        qobject_cast<TWizardFrame*>(Modal)->BitBtnCancel->click();
      });
      Button->click();
    }
    QCOMPARE(Shown, (Texts({"Export To-Do List Wizard", "Import To-Do List Wizard"})));
  }

  void f1OpensTheHelpTopic() {
    m_Fixture->WriteHelpPage(QStringLiteral("import.htm"));
    TFrmImport Wizard;
    Wizard.show();
    Wizard.BitBtnNext->setFocus();
    QTest::keyClick(&Wizard, Qt::Key_F1);
    QCOMPARE(TManageFixture::ShownHelpPage(), QStringLiteral("import.htm"));
  }
};

QTEST_MAIN(TestWizards)
#include "tst_wizards.moc"
