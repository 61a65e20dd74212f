#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "ManageFixture.h"
#include "common/FontsAndColors.h"
#include "common/Globals.h"
#include "forms/Form_Setting.h"
#include "forms/SettingControls.h"

using namespace Qt::StringLiterals;

namespace {

// The chooser's list of families, found by what it lists.
QListView* FamilyList(QWidget* Chooser) {
  for (auto* List : Chooser->findChildren<QListView*>()) {
    const QAbstractItemModel* Model = List->model();
    if (Model && !Model
                      ->match(Model->index(0, 0), Qt::DisplayRole, QStringLiteral("DejaVu Serif"),
                              1, Qt::MatchExactly)
                      .isEmpty())
      return List;
  }
  return nullptr;
}

// The box where the size is typed: the one edit that takes typing and holds a number.
QLineEdit* SizeEdit(QWidget* Chooser) {
  for (auto* Edit : Chooser->findChildren<QLineEdit*>()) {
    bool IsNumber = false;
    Edit->text().toInt(&IsNumber);
    if (!Edit->isReadOnly() && IsNumber)
      return Edit;
  }
  return nullptr;
}

void ClickFamily(QListView* List, const QString& Family) {
  const QModelIndexList Found = List->model()->match(List->model()->index(0, 0), Qt::DisplayRole,
                                                     Family, 1, Qt::MatchExactly);
  QVERIFY(!Found.isEmpty());
  List->scrollTo(Found.first());
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Found.first()).center());
}

bool SameLook(const TFont& A, const TFont& B) {
  return A.Name == B.Name && A.Height == B.Height && A.Style == B.Style && A.Color == B.Color;
}

}  // namespace

// The font chooser of the Settings window, driven by real clicks and keys.
class TestFontChooser : public QObject {
  Q_OBJECT

  std::optional<TManageFixture> F;
  QPointer<TFrmSetting> Form;

  TFrmSetting* Open() {
    Form = new TFrmSetting;
    Form->ShowPage(TFrmSetting::PageAppearance);
    if (!QTest::qWaitForWindowExposed(Form.data()))
      return nullptr;
    TManageFixture::RunUntilIdle();
    return Form.data();
  }

  // Runs the chooser on the title's label; Answer gets the chooser once it shows.
  void RunChooser(const std::function<void(QWidget*)>& Answer) {
    bool Answered = false;
    WhenModalShows([&](QWidget* Dialog) {
      Answered = true;
      QCOMPARE(Dialog->objectName(), QStringLiteral("FontDialog"));
      Answer(Dialog);
    });
    QTest::mouseClick(Form->LblTitle, Qt::LeftButton);
    QVERIFY(Answered);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }

private slots:
  void initTestCase() {
    if (qgetenv("QT_QPA_PLATFORMTHEME") == "qt6ct" &&
        QApplication::style()->name() != QLatin1String("qt6ct-style"))
      QSKIP("qt6ct is not installed");
  }
  void init() { F.emplace(); }
  void cleanup() {
    delete Form.data();
    F.reset();
  }

  void keysEndTheWholeChooser_data() {
    QTest::addColumn<bool>("InSizeBox");
    QTest::addColumn<int>("Key");
    QTest::addColumn<QString>("Family");
    QTest::newRow("Enter in the families") << false << int(Qt::Key_Return) << u"DejaVu Serif"_s;
    QTest::newRow("Enter in the size box") << true << int(Qt::Key_Enter) << u"DejaVu Serif"_s;
    QTest::newRow("Esc in the families") << false << int(Qt::Key_Escape) << u"DejaVu Sans"_s;
    QTest::newRow("Esc in the size box") << true << int(Qt::Key_Escape) << u"DejaVu Sans"_s;
  }
  void keysEndTheWholeChooser() {
    QFETCH(bool, InSizeBox);
    QFETCH(int, Key);
    QFETCH(QString, Family);
    TFont Title = Settings->TitleFont();
    Title.Name = QStringLiteral("DejaVu Sans");
    Settings->SetTitleFont(Title);
    QVERIFY(Open());
    RunChooser([InSizeBox, Key](QWidget* Dialog) {
      QListView* Families = FamilyList(Dialog);
      QLineEdit* Size = SizeEdit(Dialog);
      QVERIFY(Families && Size);
      ClickFamily(Families, QStringLiteral("DejaVu Serif"));
      QWidget* Target = InSizeBox ? static_cast<QWidget*>(Size) : Families;
      Target->setFocus();
      QTest::keyClick(Target, Qt::Key(Key));
      if (!QTest::qWaitFor([Dialog] { return !Dialog->isVisible(); })) {
        Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QFAIL("The chooser stayed open");
      }
    });
    QCOMPARE(Form->LblTitle->Font().Name, Family);
    // Esc is the Settings window's own again: it cancels and closes it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Form.data(),
                    Qt::Key_Escape);
    QTRY_VERIFY(!Form || !Form->isVisible());
  }

  void okWithoutAChangeKeepsTheFont_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<int>("Height");
    QTest::addColumn<int>("Style");
    QTest::newRow("a face this machine lacks") << u"Verdana"_s << -13 << int(fsBold);
    QTest::newRow("a face it has") << u"DejaVu Serif"_s << -15 << int(fsItalic | fsUnderline);
    QTest::newRow("an odd size") << u"DejaVu Sans"_s << -11 << 0;
  }
  void okWithoutAChangeKeepsTheFont() {
    QFETCH(QString, Name);
    QFETCH(int, Height);
    QFETCH(int, Style);
    TFont Title = Settings->TitleFont();
    Title.Name = Name;
    Title.Height = Height;
    Title.Style = Style;
    Settings->SetTitleFont(Title);
    QVERIFY(Open());
    const QString Drawn = QFontInfo(ResolveFont(Title)).family();
    RunChooser([Drawn](QWidget* Dialog) {
      auto* Chooser = Dialog->findChild<QFontDialog*>(QStringLiteral("FontChooser"));
      QVERIFY(Chooser);
      // It opens on the face the list is drawn with.
      QCOMPARE(Chooser->currentFont().family(), Drawn);
      auto* Buttons = Dialog->findChild<QDialogButtonBox*>();
      QVERIFY(Buttons);
      QTest::mouseClick(Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QVERIFY2(SameLook(Form->LblTitle->Font(), Title),
             qPrintable(QStringLiteral("%1 %2 %3")
                            .arg(Form->LblTitle->Font().Name)
                            .arg(Form->LblTitle->Font().Height)
                            .arg(Form->LblTitle->Font().Style)));
  }
};

QTEST_MAIN(TestFontChooser)
#include "tst_font_chooser.moc"
