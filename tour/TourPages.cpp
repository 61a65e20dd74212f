#include "tour/TourPages.h"

#include <QFrame>
#include <QTabWidget>

#include "tour/Form_Main.h"
#include "tour/ScreenshotSpots.h"
#include "tour/TourWidgets.h"

namespace {

constexpr int TextLeft = 32;
constexpr int TextWidth = 465;
constexpr int LineHeight = 16;

// One page under construction: its head, its texts, its pictures and the callouts over them.
class TPage {
public:
  TPage(QTabWidget* PageCtrl, const QString& Heading) : Sheet(new QWidget), Callouts(nullptr) {
    Sheet->setObjectName(QStringLiteral("TabSheet%1").arg(PageCtrl->count()));
    PageCtrl->addTab(Sheet, Heading);
    AddDrawing(Sheet, QStringLiteral(":/tour/tour-page.svg"), QString(), QRect(32, 17, 32, 32));
    QLabel* Title = Text(Heading, QRect(75, 30, TextWidth - 43, 20));
    Title->setFont(TourFont(16, true));
    Title->setObjectName(QStringLiteral("LblHeading"));
    auto* Rule = new QFrame(Sheet);
    Rule->setFrameShape(QFrame::HLine);
    Rule->setFrameShadow(QFrame::Sunken);
    Rule->setGeometry(32, 57, TextWidth, 2);
  }

  QLabel* Text(const QString& Words, const QRect& Place) {
    auto* Label = new QLabel(Words, Sheet);
    Label->setWordWrap(true);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label->setGeometry(Place);
    return Label;
  }

  // Lines that each begin with a dash, one under the other from Top; the bottom comes back.
  int DashedLines(const QStringList& Lines, int Left, int Top, int Width) {
    for (const QString& Line : Lines) {
      Text(QStringLiteral("-"), QRect(Left, Top, 10, LineHeight));
      Text(Line, QRect(Left + 12, Top, Width - 12, LineHeight));
      Top += LineHeight;
    }
    return Top;
  }

  QRect Screenshot(const QString& Name, const QString& Hint, QPoint TopLeft) {
    return AddScreenshot(Sheet, Name, Hint, TopLeft)->geometry();
  }

  // A bold callout text with a red line from its Anchor to Target.
  void Callout(const QString& Words, const QRect& Place, QPointF Anchor, QPointF Target) {
    QLabel* Label = Text(Words, Place);
    Label->setFont(TourFont(11, true));
    Layer()->AddLine(QLineF(Anchor, Target));
  }

  void Circle(QPointF Centre, qreal RadiusX, qreal RadiusY) {
    Layer()->AddCircle(
        QRectF(Centre.x() - RadiusX, Centre.y() - RadiusY, 2 * RadiusX, 2 * RadiusY));
  }

  QWidget* Sheet;

private:
  TCalloutLayer* Layer() {
    if (!Callouts)
      Callouts = new TCalloutLayer(Sheet);
    Callouts->raise();
    return Callouts;
  }

  TCalloutLayer* Callouts;
};

const QString QuickAccessMenu = QStringLiteral("quick access menu");

void AddWelcome(QTabWidget* PageCtrl, TFrmMain* Form) {
  TPage Page(PageCtrl, QStringLiteral("Welcome to Tasklume 1.01"));
  Page.Text(QStringLiteral("You are strongly recommended to browse through this Getting Started "
                           "Tour if you are new to this program."),
            QRect(TextLeft, 72, TextWidth, 2 * LineHeight));
  Page.Text(QStringLiteral("During this Getting Started Tour, you will have a quick glimpse of the "
                           "features and uses of this program. This includes:"),
            QRect(TextLeft, 110, TextWidth, 2 * LineHeight));
  const QString Topics[] = {
      QStringLiteral("What's It and How It Works"),
      QStringLiteral("Start Tasklume"),
      QStringLiteral("Manage Your To-Do List"),
      QStringLiteral("Change Your Settings"),
      QStringLiteral("Miscellaneous"),
      QStringLiteral("Help and Support"),
  };
  int Top = 148;
  for (int Index = 1; Index <= 6; ++Index, Top += LineHeight + 2) {
    Page.Text(QStringLiteral("-"), QRect(TextLeft + 16, Top, 10, LineHeight));
    auto* Link = new TTopicLink(Topics[Index - 1], Index, Page.Sheet);
    Link->setObjectName(QStringLiteral("LblTopic%1").arg(Index));
    Link->setGeometry(TextLeft + 28, Top, Link->sizeHint().width(), LineHeight);
    QObject::connect(Link, &TTopicLink::Jump, Form, &TFrmMain::JumpPage);
  }
  Page.Text(QStringLiteral("You may click the topics above directly, or simply click the Next "
                           "button to browse one by one."),
            QRect(TextLeft, Top + 12, TextWidth, 2 * LineHeight));
  auto* Frame = new QFrame(Page.Sheet);
  Frame->setFrameShape(QFrame::Box);
  Frame->setGeometry((533 - 247) / 2, 300, 247, 48);
  AddDrawing(Page.Sheet, QStringLiteral(":/tour/logo.svg"), QStringLiteral("Logo"),
             QRect(Frame->x() + 2, Frame->y() + 2, 243, 44));
}

void AddHowItWorks(QTabWidget* PageCtrl) {
  TPage Page(PageCtrl, QStringLiteral("What's It and How It Works"));
  Page.Text(QStringLiteral("Tasklume imprints a customizable list on your desktop!"),
            QRect(TextLeft, 72, 270, 2 * LineHeight));
  Page.Text(QStringLiteral("Major features include:"), QRect(TextLeft, 112, 270, LineHeight));
  Page.DashedLines(
      {QStringLiteral("Perfect integration with desktop"),
       QStringLiteral("Customizable appearance and position"),
       QStringLiteral("Assign categories and view by category"),
       QStringLiteral("Keep track of the date created / edited"),
       QStringLiteral("Set deadlines and get reminded"), QStringLiteral("Highlight any to-do item"),
       QStringLiteral("Automatic highlighting of soon-due items "),
       QStringLiteral("Export and import to-do list"),
       QStringLiteral("Expand / collapse to-do list"),
       QStringLiteral("Automatic multi-account support")},
      TextLeft + 8, 136, 270);
  Page.Screenshot(QStringLiteral("desktop-list"),
                  QStringLiteral("semi-transparent to-do list on desktop"), QPoint(310, 78));
}

void AddStart(QTabWidget* PageCtrl) {
  TPage Page(PageCtrl, QStringLiteral("Start Tasklume"));
  Page.Text(QStringLiteral("Tasklume adds an icon to the tray area at the bottom right of your "
                           "screen. Whatever you want to do with Tasklume, you always start by "
                           "clicking this icon."),
            QRect(TextLeft, 72, TextWidth, 3 * LineHeight));
  const QRect Tray = Page.Screenshot(QStringLiteral("tray"), QStringLiteral("tray icon"),
                                     QPoint(TextLeft + 8, 136));
  const QPointF Icon = Tray.topLeft() + TrayIconCentre;
  Page.Circle(Icon, 16, 16);
  Page.Callout(QStringLiteral("Always start Tasklume by clicking this icon."),
               QRect(TextLeft + 8, 206, 200, 2 * LineHeight), QPointF(TextLeft + 100, 204),
               Icon + QPointF(-6, 15));
  const QRect Menu = Page.Screenshot(QStringLiteral("menu"), QuickAccessMenu, QPoint(316, 136));
  Page.Callout(
      QStringLiteral("A quick access menu will then pop up. Choose an option to continue."),
      QRect(TextLeft + 8, 270, 230, 2 * LineHeight), QPointF(TextLeft + 238, 277),
      QPointF(Menu.left() - 1, Menu.top() + 110));
}

void AddManage(QTabWidget* PageCtrl) {
  TPage Page(PageCtrl, QStringLiteral("Manage Your To-Do List"));
  Page.Text(QStringLiteral("Choose Manage To-Do List from the pop-up menu at tray icon, and you "
                           "will be able to manage your to-do items."),
            QRect(TextLeft, 66, TextWidth, 2 * LineHeight));
  const QRect Window = Page.Screenshot(QStringLiteral("manage"),
                                       QStringLiteral("manage to-do list"), QPoint(186, 104));
  const QPointF At = Window.topLeft();
  const struct {
    const char* Words;
    int Top;
    QPointF Target;
  } Callouts[] = {
      {"Click a button to add, edit, delete or reorder the items.", 100, ManageToolbar},
      {"Click a column head to sort the items by that column.", 152, ManageColumnHead},
      {"The dark blue bar means the item is currently selected.", 204, ManageSelection},
      {"A tick means the items will be displayed on desktop to-do list. Untick it to hide the "
       "item.",
       256, ManageTick},
      {"A shortcut menu will pop up when right-click an item. ", 322, ManageShortcutMenu},
  };
  for (const auto& Each : Callouts)
    Page.Callout(QString::fromLatin1(Each.Words), QRect(8, Each.Top, 168, 4 * LineHeight),
                 QPointF(174, Each.Top + 7), At + Each.Target);
}

void AddSettings(QTabWidget* PageCtrl) {
  TPage Page(PageCtrl, QStringLiteral("Change Your Settings"));
  Page.Text(QStringLiteral("Choose Change Settings from the quick access menu to customize the "
                           "appearance and position of the desktop to-do list, manage categories "
                           "and set miscellaneous options."),
            QRect(TextLeft, 66, TextWidth, 3 * LineHeight));
  Page.Text(QStringLiteral("Terms used in appearance section:"),
            QRect(TextLeft, 116, TextWidth, LineHeight));
  const QRect List =
      Page.Screenshot(QStringLiteral("list-parts"),
                      QStringLiteral("appearance of to-do list on desktop"), QPoint(166, 136));
  const QPointF At = List.topLeft();
  const struct {
    const char* Words;
    bool Left;
    int Top;
    QPointF Target;
  } Callouts[] = {
      {"to-do list title", true, 150, ListTitle},
      {"a highlighted to-do item (Orange highlight color is changeable.)", true, 184,
       ListHighlighted},
      {"extra information", true, 250, ListExtraInfo},
      {"a normal to-do item", true, 290, ListNormalItem},
      {"semi-transparent background", false, 150, ListBackground},
      {"to-do list border", false, 200, ListBorder},
      {"line space", false, 250, ListLineSpace},
      {"item space", false, 290, ListItemSpace},
  };
  for (const auto& Each : Callouts) {
    const QRect Place = Each.Left ? QRect(8, Each.Top, 136, 4 * LineHeight)
                                  : QRect(List.right() + 16, Each.Top, 120, 2 * LineHeight);
    const QPointF Anchor = Each.Left ? QPointF(Place.right() + 2, Each.Top + 7)
                                     : QPointF(Place.left() - 2, Each.Top + 7);
    Page.Callout(QString::fromLatin1(Each.Words), Place, Anchor, At + Each.Target);
  }
}

void AddMiscellaneous(QTabWidget* PageCtrl) {
  TPage Page(PageCtrl, QStringLiteral("Miscellaneous"));
  const QRect Menu = Page.Screenshot(QStringLiteral("menu"), QuickAccessMenu, QPoint(TextLeft, 72));
  const struct {
    const char* Words;
    int Top;
    QPointF Target;
  } Callouts[] = {
      {"Display or hide desktop to-do list.", 100, MenuDisplayList},
      {"Quickly expand/collapse to-do list by displaying/hiding extra information.", 146,
       MenuExtraInfo},
      {"View to-do items by category.", 208, MenuCategory},
  };
  for (const auto& Each : Callouts)
    Page.Callout(QString::fromLatin1(Each.Words),
                 QRect(Menu.right() + 40, Each.Top, 240, 3 * LineHeight),
                 QPointF(Menu.right() + 38, Each.Top + 7), Menu.topLeft() + Each.Target);
  const QRect Settings = Page.Screenshot(QStringLiteral("settings-misc"),
                                         QStringLiteral("settings"), QPoint(276, 276));
  Page.Callout(QStringLiteral("Auto highlight soon-due to-do items."),
               QRect(TextLeft, 296, 200, 2 * LineHeight), QPointF(TextLeft + 210, 303),
               Settings.topLeft() + SettingsAutoHighlight + QPointF(-7, 0));
}

void AddHelp(QTabWidget* PageCtrl) {
  TPage Page(PageCtrl, QStringLiteral("Help and Support"));
  Page.Text(QStringLiteral("This Getting Started Tour is ending soon. If you encounter any problem "
                           "later, please check the user manual, run this Getting Started Tour "
                           "again, or contact us via Internet."),
            QRect(TextLeft, 72, TextWidth, 3 * LineHeight));
  Page.Screenshot(QStringLiteral("menu"), QuickAccessMenu, QPoint(TextLeft + 140, 130));
}

}  // namespace

QFont TourFont(int PixelHeight, bool Bold) {
  QFont Font(QStringLiteral("Tahoma"));
  Font.setPixelSize(PixelHeight);
  Font.setBold(Bold);
  return Font;
}

void AddTourPages(QTabWidget* PageCtrl, TFrmMain* Form) {
  AddWelcome(PageCtrl, Form);
  AddHowItWorks(PageCtrl);
  AddStart(PageCtrl);
  AddManage(PageCtrl);
  AddSettings(PageCtrl);
  AddMiscellaneous(PageCtrl);
  AddHelp(PageCtrl);
}
