#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "ManageFixture.h"
#include "common/Globals.h"
#include "forms/Form_Input.h"
#include "forms/Form_Item.h"

using namespace Qt::StringLiterals;

namespace {

TToDoItem MakeItem(const QString& Description, const QString& Category = {}, qint32 Deadline = -1) {
  TToDoItem Item;
  Item.Description = Description;
  Item.Category = Category;
  Item.Deadline = Deadline;
  return Item;
}

QDate DateOfDay(qint32 Day) { return QDate(1899, 12, 30).addDays(Day); }

QStringList Entries(const QComboBox* Box) {
  QStringList Texts;
  for (int Index = 0; Index < Box->count(); ++Index)
    Texts.append(Box->itemText(Index));
  return Texts;
}

// Runs the item editor on Item; Work acts on the open dialog as a user would and ends it.
bool RunEditor(TToDoItem& Item, const std::function<void(TFrmItem*)>& Work) {
  WhenModalShows([Work](QWidget* Modal) {
    auto* Editor = qobject_cast<TFrmItem*>(Modal);
    QVERIFY(Editor);
    Work(Editor);
  });
  return EditToDoItem(&Item, u"Edit a To-Do Item"_s);
}

void ClickOk(TFrmItem* Editor) { QTest::mouseClick(Editor->BitBtnOK, Qt::LeftButton); }

// Answers the name prompt that the link opens with Typed and OK.
void AnswerPrompt(const QString& Typed) {
  WhenModalShows([Typed](QWidget* Modal) {
    auto* Prompt = qobject_cast<TFrmInput*>(Modal);
    QVERIFY(Prompt);
    QTest::keyClicks(Prompt->LblEdtInput, Typed);
    QTest::mouseClick(Prompt->BitBtnOK, Qt::LeftButton);
  });
}

void ClickLink(QLabel* Link) { QTest::mouseClick(Link, Qt::LeftButton, {}, QPoint(5, 5)); }

}  // namespace

class TestItemEditor : public QObject {
  Q_OBJECT

  std::optional<TManageFixture> F;

private slots:
  void init() {
    F.emplace();
    Settings->SetCategories({u"Home"_s, u"Work"_s});
  }
  void cleanup() { F.reset(); }

  void aNewItemOpensAsMade() {
    TToDoItem Item = MakeItem(u"My New Item"_s, {}, TManageFixture::Today + 1);
    Item.Created = TManageFixture::Today;
    const bool Ok = RunEditor(Item, [](TFrmItem* Editor) {
      QCOMPARE(Editor->windowTitle(), u"Edit a To-Do Item"_s);
      QCOMPARE(Editor->LblEdtDescription->text(), u"My New Item"_s);
      QCOMPARE(Entries(Editor->CmbCateg), (QStringList{u"(none)"_s, u"Home"_s, u"Work"_s}));
      QCOMPARE(Editor->CmbCateg->currentText(), u"(none)"_s);
      QVERIFY(Editor->ChkDeadline->isChecked());
      QCOMPARE(Editor->DeadlinePicker->date(), DateOfDay(TManageFixture::Today + 1));
      QVERIFY(Editor->DeadlinePicker->isEnabled());
      QVERIFY(!Editor->ChkAlwaysHighlight->isChecked());
      ClickOk(Editor);
    });
    QVERIFY(Ok);
    QCOMPARE(Item.Deadline, TManageFixture::Today + 1);
    QCOMPARE(Item.Created, TManageFixture::Today);
    QCOMPARE(Item.Edited, -1);
  }

  void typingReplacesTheDescription() {
    TToDoItem Item = MakeItem(u"My New Item"_s);
    QVERIFY(RunEditor(Item, [](TFrmItem* Editor) {
      QTRY_VERIFY(Editor->LblEdtDescription->hasFocus());
      QTest::keyClicks(QApplication::focusWidget(), u"Pay rent"_s);
      ClickOk(Editor);
    }));
    QCOMPARE(Item.Description, u"Pay rent"_s);
  }

  void deadlineBox_data() {
    QTest::addColumn<qint32>("Deadline");
    QTest::addColumn<bool>("Tick");  // clicks the box before OK
    QTest::addColumn<qint32>("Stored");
    QTest::newRow("ticking stores today") << qint32(-1) << true << TManageFixture::Today;
    QTest::newRow("clearing stores none") << TManageFixture::Today + 5 << true << qint32(-1);
    QTest::newRow("kept") << TManageFixture::Today + 5 << false << TManageFixture::Today + 5;
  }

  void deadlineBox() {
    QFETCH(qint32, Deadline);
    QFETCH(bool, Tick);
    TToDoItem Item = MakeItem(u"x"_s, {}, Deadline);
    QVERIFY(RunEditor(Item, [Deadline, Tick](TFrmItem* Editor) {
      const bool HasDeadline = Deadline > 0;
      QCOMPARE(Editor->DeadlinePicker->isEnabled(), HasDeadline);
      if (!HasDeadline)
        QCOMPARE(Editor->DeadlinePicker->date(), DateOfDay(TManageFixture::Today));
      if (Tick) {
        QTest::mouseClick(Editor->ChkDeadline, Qt::LeftButton, {},
                          QPoint(6, Editor->ChkDeadline->height() / 2));
        // The picker follows the box at once.
        QCOMPARE(Editor->DeadlinePicker->isEnabled(), Editor->ChkDeadline->isChecked());
      }
      ClickOk(Editor);
    }));
    QTEST(Item.Deadline, "Stored");
  }

  void categorySelection_data() {
    QTest::addColumn<QString>("Category");
    QTest::addColumn<QString>("Selected");
    QTest::addColumn<QString>("Stored");
    QTest::newRow("none") << QString() << "(none)" << QString();
    QTest::newRow("not listed") << "Garden"
                                << "(none)" << QString();
    QTest::newRow("other letter case") << "wORK"
                                       << "Work"
                                       << "Work";
  }

  void categorySelection() {
    QFETCH(QString, Category);
    QFETCH(QString, Selected);
    TToDoItem Item = MakeItem(u"x"_s, Category);
    QVERIFY(RunEditor(Item, [Selected](TFrmItem* Editor) {
      QCOMPARE(Editor->CmbCateg->currentText(), Selected);
      ClickOk(Editor);
    }));
    QTEST(Item.Category, "Stored");
  }

  void descriptionIsTrimmedAndRequired() {
    TToDoItem Item = MakeItem(u"old"_s);
    QString Error;
    QVERIFY(RunEditor(Item, [&Error](TFrmItem* Editor) {
      Editor->LblEdtDescription->clear();
      QTest::keyClicks(Editor->LblEdtDescription, u"  \t "_s);
      WhenModalShows([&Error](QWidget* Modal) {
        auto* Box = qobject_cast<QMessageBox*>(Modal);
        Error = Box->windowTitle() + u": "_s + Box->text();
        QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
      });
      ClickOk(Editor);
      QVERIFY(Editor->isVisible());
      QTest::keyClicks(Editor->LblEdtDescription, u"Call the bank  "_s);
      ClickOk(Editor);
    }));
    QCOMPARE(Error, u"Error: Please enter a description for this to-do item."_s);
    QCOMPARE(Item.Description, u"Call the bank"_s);
  }

  void f1ShowsTheEditorsHelpTopic() {
    F->WriteHelpPage(u"itemdlg.htm"_s);
    TToDoItem Item = MakeItem(u"x"_s);
    QString Shown;
    RunEditor(Item, [&Shown](TFrmItem* Editor) {
      QTest::keyClick(Editor->CmbCateg, Qt::Key_F1);
      Shown = TManageFixture::ShownHelpPage();
      // The manual takes clicks while the editor is open: its Close button works.
      if (QWidget* Help = VisibleHelpWindow()) {
        auto* Close = Help->findChild<QWidget*>(u"HelpClose"_s);
        QTest::mouseClick(Help->windowHandle(), Qt::LeftButton, {},
                          Close->mapTo(Help, Close->rect().center()));
      }
      QTest::mouseClick(Editor->BitBtn2, Qt::LeftButton);
    });
    QCOMPARE(Shown, u"itemdlg.htm"_s);
    QVERIFY(!VisibleHelpWindow());
  }

  void helpButtonShowsTheManageWindowsHelpPicture() {
    TFrmToDo* Manage = F->Open();
    QVERIFY(Manage);
    TFrmItem Editor;
    const QSize Side = Editor.BitBtnHelp->iconSize();
    QCOMPARE(Editor.BitBtnHelp->icon().pixmap(Side, 1.0).toImage(),
             Manage->SpdBtnHelp->icon().pixmap(Side, 1.0).toImage());
  }

  void cancelStoresNothing() {
    TToDoItem Item = MakeItem(u"old"_s, u"Home"_s, 3);
    Item.Highlight = true;
    const TToDoItem Before = Item;
    QVERIFY(!RunEditor(Item, [](TFrmItem* Editor) {
      Editor->LblEdtDescription->setText(u"new"_s);
      Editor->ChkAlwaysHighlight->setChecked(false);
      Editor->ChkDeadline->setChecked(false);
      Editor->CmbCateg->setCurrentIndex(0);
      QTest::keyClick(Editor, Qt::Key_Escape);
    }));
    QCOMPARE(Item.Description, Before.Description);
    QCOMPARE(Item.Category, Before.Category);
    QCOMPARE(Item.Highlight, Before.Highlight);
    QCOMPARE(Item.Deadline, Before.Deadline);
  }

  void addCategoryFromTheLink_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QStringList>("Entries");
    QTest::addColumn<QString>("Selected");
    QTest::newRow("other letter case selects the stored entry")
        << "hOME" << QStringList{u"(none)"_s, u"Home"_s, u"Work"_s} << "Home";
    QTest::newRow("a new name is added and kept")
        << " Garden " << QStringList{u"(none)"_s, u"Home"_s, u"Work"_s, u"Garden"_s} << "Garden";
  }

  void addCategoryFromTheLink() {
    QFETCH(QString, Typed);
    QFETCH(QStringList, Entries);
    QFETCH(QString, Selected);
    TToDoItem Item = MakeItem(u"x"_s);
    QVERIFY(!RunEditor(Item, [&](TFrmItem* Editor) {
      AnswerPrompt(Typed);
      ClickLink(Editor->LblAddCateg);
      QCOMPARE(::Entries(Editor->CmbCateg), Entries);
      QCOMPARE(Editor->CmbCateg->currentText(), Selected);
      QTest::mouseClick(Editor->BitBtn2, Qt::LeftButton);
    }));
    // Kept although the editor was cancelled.
    QCOMPARE(Settings->Categories(), Entries.mid(1));
    QCOMPARE(Item.Category, QString());
  }
};

class TestInput : public QObject {
  Q_OBJECT

  std::optional<TManageFixture> F;

  static bool Prompt(QString& Text, const std::function<void(TFrmInput*)>& Work) {
    WhenModalShows([Work](QWidget* Modal) {
      auto* Form = qobject_cast<TFrmInput*>(Modal);
      QVERIFY(Form);
      Work(Form);
    });
    return InputName(u"Rename Category"_s, u"Enter a new name for the category"_s, Text);
  }

private slots:
  void init() { F.emplace(); }
  void cleanup() { F.reset(); }

  void returnsTheTrimmedName() {
    QString Text = u"Home"_s;
    QVERIFY(Prompt(Text, [](TFrmInput* Form) {
      QCOMPARE(Form->windowTitle(), u"Rename Category"_s);
      QCOMPARE(Form->LblEdtInputLabel->text(), u"Enter a new name for the category"_s);
      QCOMPARE(Form->LblEdtInput->text(), u"Home"_s);
      Form->LblEdtInput->clear();
      QTest::keyClicks(Form->LblEdtInput, u"  Garden \t"_s);
      QTest::keyClick(Form->LblEdtInput, Qt::Key_Return);
    }));
    QCOMPARE(Text, u"Garden"_s);
  }

  void refusesABlankName() {
    QString Text;
    QString Error;
    QVERIFY(Prompt(Text, [&Error](TFrmInput* Form) {
      QTest::keyClicks(Form->LblEdtInput, u"   "_s);
      WhenModalShows([&Error](QWidget* Modal) {
        auto* Box = qobject_cast<QMessageBox*>(Modal);
        Error = Box->text();
        QTest::mouseClick(Box->button(QMessageBox::Ok), Qt::LeftButton);
      });
      QTest::mouseClick(Form->BitBtnOK, Qt::LeftButton);
      QVERIFY(Form->isVisible());
      QCOMPARE(Form->LblEdtInput->text(), u"   "_s);
      QTest::keyClicks(Form->LblEdtInput, u"x"_s);
      QTest::mouseClick(Form->BitBtnOK, Qt::LeftButton);
    }));
    QCOMPARE(Error, u"Please enter a non-empty name."_s);
    QCOMPARE(Text, u"x"_s);
  }

  void cancelKeepsTheText() {
    QString Text = u"Home"_s;
    QVERIFY(!Prompt(Text, [](TFrmInput* Form) {
      QTest::keyClicks(Form->LblEdtInput, u"more"_s);
      QTest::mouseClick(Form->BitBtn2, Qt::LeftButton);
    }));
    QCOMPARE(Text, u"Home"_s);
  }
};

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  TestItemEditor Editor;
  TestInput Input;
  return QTest::qExec(&Editor, argc, argv) | QTest::qExec(&Input, argc, argv);
}
#include "tst_item_editor.moc"
