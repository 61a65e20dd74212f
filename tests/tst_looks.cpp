#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimeEdit>
#include <cmath>

#include "ManageFixture.h"
#include "forms/Form_About.h"
#include "forms/Form_Export.h"
#include "forms/Form_Import.h"
#include "forms/Form_Input.h"
#include "forms/Form_Item.h"
#include "forms/Form_Setting.h"
#include "forms/SettingControls.h"

namespace {

// The eye's contrast of two colours as the web's accessibility guidelines define it, worked out
// here on its own so that the program's version is checked, not trusted.
double Luminance(QRgb Pixel) {
  const auto Linear = [](int Channel) {
    const double Value = Channel / 255.0;
    return Value <= 0.04045 ? Value / 12.92 : std::pow((Value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * Linear(qRed(Pixel)) + 0.7152 * Linear(qGreen(Pixel)) +
         0.0722 * Linear(qBlue(Pixel));
}

double Contrast(QRgb First, QRgb Second) {
  const auto [Darker, Lighter] = std::minmax({Luminance(First), Luminance(Second)});
  return (Lighter + 0.05) / (Darker + 0.05);
}

// What a part of a picture shows: its commonest colour is the background, the colour furthest
// from it is the ink of its text.
struct TDrawn {
  QRgb Background = 0;
  QRgb Ink = 0;
  double Contrast() const { return ::Contrast(Background, Ink); }
};

TDrawn Drawn(const QImage& Picture, const QRect& Area) {
  QHash<QRgb, int> Counts;
  for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
    for (int X = Area.left(); X <= Area.right(); ++X)
      ++Counts[Picture.pixel(X, Y) | 0xff000000];
  TDrawn Result;
  int Most = 0;
  for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
    if (It.value() > Most)
      std::tie(Result.Background, Most) = std::pair{It.key(), It.value()};
  Result.Ink = Result.Background;
  for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
    if (Contrast(It.key(), Result.Background) > Contrast(Result.Ink, Result.Background))
      Result.Ink = It.key();
  return Result;
}

// qt6ct's "darker" colour scheme, the roles the windows draw with.
QPalette DarkerPalette() {
  QPalette Colors;
  const std::pair<QPalette::ColorRole, QRgb> Roles[] = {
      {QPalette::WindowText, 0xffffff},   {QPalette::Button, 0x424245},
      {QPalette::Light, 0x979797},        {QPalette::Midlight, 0x5e5c5b},
      {QPalette::Dark, 0x302f2e},         {QPalette::Mid, 0x4a4947},
      {QPalette::Text, 0xffffff},         {QPalette::BrightText, 0xffffff},
      {QPalette::ButtonText, 0xffffff},   {QPalette::Base, 0x3d3d3d},
      {QPalette::Window, 0x222020},       {QPalette::Shadow, 0xe7e4e0},
      {QPalette::Highlight, 0x12608a},    {QPalette::HighlightedText, 0xf9f9f9},
      {QPalette::Link, 0x0986d3},         {QPalette::LinkVisited, 0xa70b06},
      {QPalette::AlternateBase, 0x5c5b5a}};
  for (const auto& [Role, Value] : Roles)
    Colors.setColor(Role, QColor::fromRgb(Value));
  return Colors;
}

// Every piece of text a user reads on a window: its labels and the captions of its boxes.
QList<QWidget*> TextWidgets(QWidget* Window) {
  QList<QWidget*> Found;
  for (QWidget* Child : Window->findChildren<QWidget*>()) {
    const auto* Label = qobject_cast<QLabel*>(Child);
    const auto* Box = qobject_cast<QAbstractButton*>(Child);
    const bool HasText = (Label && !Label->text().isEmpty()) ||
                         (Box && !qobject_cast<QPushButton*>(Child) && !Box->text().isEmpty());
    // The font labels preview the panel in the user's own colours.
    if (HasText && !qobject_cast<TFontLabel*>(Child) && Child->isVisibleTo(Window) &&
        Child->isEnabled())
      Found.append(Child);
  }
  return Found;
}

}  // namespace

class TestLooks : public QObject {
  Q_OBJECT

  std::optional<TManageFixture> F;

  static void UsePalette(const QByteArray& Name) {
    QApplication::setPalette(Name == "dark" ? DarkerPalette()
                                            : QApplication::style()->standardPalette());
  }

  // Each readable text of the window, drawn as it shows, reads on what it is drawn on.
  static void CheckTextsRead(QWidget* Window) {
    QVERIFY(QTest::qWaitForWindowExposed(Window));
    const QImage Picture = Window->grab().toImage();
    const QList<QWidget*> Texts = TextWidgets(Window);
    QVERIFY(!Texts.isEmpty());
    for (QWidget* Text : Texts) {
      const QRect Area = QRect(Text->mapTo(Window, QPoint()), Text->size()) & Picture.rect();
      const TDrawn Shown = Drawn(Picture, Area);
      if (Shown.Contrast() < 4.5)
        QFAIL(qPrintable(QStringLiteral("%1 \"%2\": #%3 on #%4")
                             .arg(Text->objectName(), Text->property("text").toString())
                             .arg(Shown.Ink & 0xffffff, 6, 16, QLatin1Char('0'))
                             .arg(Shown.Background & 0xffffff, 6, 16, QLatin1Char('0'))));
    }
  }

private slots:
  void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
  void init() { F.emplace(); }
  void cleanup() {
    F.reset();
    UsePalette("light");
  }

  void palettes_data() {
    QTest::addColumn<QByteArray>("Palette");
    QTest::newRow("light") << QByteArray("light");
    QTest::newRow("dark") << QByteArray("dark");
  }

  void rowsRead_data() { palettes_data(); }
  void rowsRead() {
    QFETCH(QByteArray, Palette);
    UsePalette(Palette);
    F->AddItem(QStringLiteral("first"), -1, QStringLiteral("Work"));
    F->AddItem(QStringLiteral("second"), -1, QStringLiteral("Home"));
    F->AddItem(QStringLiteral("third"), -1, QStringLiteral("Work"));
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    const QImage Picture = F->Viewport()->grab().toImage();
    QList<QRgb> Backgrounds;
    for (int Row = 1; Row <= 2; ++Row) {
      const QRect Cell = Form->LV->visualRect(Form->LVModel->index(Row, ClmCategory));
      const TDrawn Shown = Drawn(Picture, Cell.adjusted(2, 2, -2, -2));
      QVERIFY2(Shown.Contrast() >= 4.5, qPrintable(QString::number(Shown.Contrast())));
      Backgrounds.append(Shown.Background);
    }
    // The rows alternate, and a light palette keeps the pale cyan even rows.
    QVERIFY(Backgrounds.at(0) != Backgrounds.at(1));
    if (Palette == "light")
      QCOMPARE(Backgrounds, (QList<QRgb>{qRgb(255, 255, 255), qRgb(220, 255, 255)}));
  }

  void tipLinkReads_data() { palettes_data(); }
  void tipLinkReads() {
    QFETCH(QByteArray, Palette);
    UsePalette(Palette);
    TFrmToDo* Form = F->Open();
    QVERIFY(Form);
    const QImage Picture = Form->StatBar->grab().toImage();
    const TDrawn Shown = Drawn(Picture, Form->StatTxtNext->geometry());
    QVERIFY2(Shown.Contrast() >= 4.5, qPrintable(QString::number(Shown.Contrast())));
    if (Palette == "light")
      QCOMPARE(Form->StatTxtNext->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // A change of palette while the window is open reaches the link too.
    UsePalette(Palette == "light" ? "dark" : "light");
    QTRY_VERIFY(Drawn(Form->StatBar->grab().toImage(), Form->StatTxtNext->geometry()).Background !=
                Shown.Background);
    const TDrawn Changed = Drawn(Form->StatBar->grab().toImage(), Form->StatTxtNext->geometry());
    QVERIFY2(Changed.Contrast() >= 4.5, qPrintable(QString::number(Changed.Contrast())));
  }

  void everyWindowsTextsRead_data() {
    QTest::addColumn<QByteArray>("Palette");
    QTest::addColumn<QString>("Window");
    for (const char* Palette : {"light", "dark"})
      for (const char* Window : {"manage", "item", "name", "settings0", "settings1", "settings2",
                                 "settings3", "export", "import", "about"})
        QTest::addRow("%s %s", Palette, Window) << QByteArray(Palette) << QString::fromUtf8(Window);
  }
  void everyWindowsTextsRead() {
    QFETCH(QByteArray, Palette);
    QFETCH(QString, Window);
    UsePalette(Palette);
    F->AddItem(QStringLiteral("first"), TManageFixture::Today + 2, QStringLiteral("Work"));
    std::unique_ptr<QWidget> Form;
    if (Window == u"manage")
      Form.reset(new TFrmToDo);
    else if (Window == u"item")
      Form.reset(new TFrmItem);
    else if (Window == u"name") {
      auto* Prompt = new TFrmInput;
      Prompt->LblEdtInputLabel->setText(QStringLiteral("Category name:"));
      Form.reset(Prompt);
    } else if (Window.startsWith(u"settings")) {
      auto* Setting = new TFrmSetting;
      Setting->ShowPage(Window.back().digitValue());
      Form.reset(Setting);
    } else if (Window == u"export")
      Form.reset(new TFrmExport);
    else if (Window == u"import")
      Form.reset(new TFrmImport);
    else
      Form.reset(new TFrmAbout);
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    Form->show();
    TManageFixture::RunUntilIdle();
    CheckTextsRead(Form.get());
  }

  // The fields that show a value whole, in the test's language (German among them) and style.
  void settingsFieldsFitTheirText() {
    auto Form = std::make_unique<TFrmSetting>();
    Form->ShowPage(TFrmSetting::PageMiscellaneous);
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
    for (auto* Field : Form->findChildren<QAbstractSpinBox*>()) {
      auto* Edit = Field->findChild<QLineEdit*>();
      QVERIFY(Edit);
      // A line edit keeps 2 pixels on either side of its text inside its contents.
      const int Needed = Edit->fontMetrics().horizontalAdvance(Edit->text()) + 4;
      // The style's own measure of the field, its buttons and frame around the longest value.
      QVERIFY2(Field->width() >= Field->sizeHint().width(),
               qPrintable(QStringLiteral("%1: %2 < %3")
                              .arg(Field->objectName())
                              .arg(Field->width())
                              .arg(Field->sizeHint().width())));
      QVERIFY2(
          Edit->contentsRect().width() - Edit->textMargins().left() - Edit->textMargins().right() >=
              Needed,
          qPrintable(Field->objectName() + QLatin1Char(' ') + Edit->text()));
    }
  }
};

QTEST_MAIN(TestLooks)
#include "tst_looks.moc"
