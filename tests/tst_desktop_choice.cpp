#include <QtTest>

#include "platform/DesktopBackendChoice.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TDesktopKind)

class TestDesktopChoice : public QObject {
  Q_OBJECT
private slots:
  void choice_data();
  void choice();
  void swaybgOfTheSession_data();
  void swaybgOfTheSession();
};

namespace {
const QStringList AllSchemas{u"org.gnome.desktop.background"_s,
                             u"org.cinnamon.desktop.background"_s, u"org.mate.background"_s,
                             u"org.gnome.desktop.interface"_s};

// "NAME=value;NAME=value" as a process environment.
QProcessEnvironment EnvironmentOf(const QString& Text) {
  QProcessEnvironment Environment;
  for (const QString& Pair : Text.split(u';', Qt::SkipEmptyParts))
    Environment.insert(Pair.section(u'=', 0, 0), Pair.section(u'=', 1));
  return Environment;
}
}  // namespace

void TestDesktopChoice::choice_data() {
  QTest::addColumn<QString>("environment");
  QTest::addColumn<QStringList>("schemas");
  QTest::addColumn<TDesktopKind>("kind");

  const auto X11 = TDesktopKind::X11, Gnome = TDesktopKind::Gnome, None = TDesktopKind::None;
  QTest::newRow("GNOME") << u"XDG_CURRENT_DESKTOP=GNOME;DISPLAY=:0"_s << AllSchemas << Gnome;
  QTest::newRow("GNOME on Wayland")
      << u"XDG_CURRENT_DESKTOP=GNOME;WAYLAND_DISPLAY=wayland-0;XDG_SESSION_TYPE=wayland"_s
      << AllSchemas << Gnome;
  QTest::newRow("Ubuntu") << u"XDG_CURRENT_DESKTOP=ubuntu:GNOME"_s << AllSchemas << Gnome;
  QTest::newRow("Budgie before GNOME")
      << u"XDG_CURRENT_DESKTOP=Budgie:GNOME"_s << AllSchemas << Gnome;
  QTest::newRow("Unity") << u"XDG_CURRENT_DESKTOP=Unity"_s << AllSchemas << Gnome;
  QTest::newRow("Cinnamon") << u"XDG_CURRENT_DESKTOP=X-Cinnamon;DISPLAY=:0"_s << AllSchemas
                            << TDesktopKind::Cinnamon;
  QTest::newRow("MATE, lower case")
      << u"XDG_CURRENT_DESKTOP=mate;DISPLAY=:0"_s << AllSchemas << TDesktopKind::Mate;
  QTest::newRow("session name only")
      << u"DESKTOP_SESSION=cinnamon;DISPLAY=:0"_s << AllSchemas << TDesktopKind::Cinnamon;
  QTest::newRow("XDG name wins over the session name")
      << u"XDG_CURRENT_DESKTOP=MATE;DESKTOP_SESSION=gnome"_s << AllSchemas << TDesktopKind::Mate;
  QTest::newRow("GNOME without its schema, on X11")
      << u"XDG_CURRENT_DESKTOP=GNOME;DISPLAY=:0"_s << QStringList() << X11;
  QTest::newRow("GNOME without its schema, on Wayland")
      << u"XDG_CURRENT_DESKTOP=GNOME;WAYLAND_DISPLAY=wayland-0"_s << QStringList() << None;
  QTest::newRow("KDE") << u"XDG_CURRENT_DESKTOP=KDE;DISPLAY=:0"_s << AllSchemas
                       << TDesktopKind::Kde;
  QTest::newRow("KDE on Wayland")
      << u"XDG_CURRENT_DESKTOP=KDE;WAYLAND_DISPLAY=wayland-0;XDG_SESSION_TYPE=wayland"_s
      << AllSchemas << TDesktopKind::Kde;
  QTest::newRow("KDE by its session marker")
      << u"KDE_FULL_SESSION=true;KDE_SESSION_VERSION=6;DISPLAY=:0"_s << AllSchemas
      << TDesktopKind::Kde;
  QTest::newRow("Plasma by session")
      << u"DESKTOP_SESSION=plasma;DISPLAY=:0"_s << AllSchemas << TDesktopKind::Kde;
  QTest::newRow("Xfce") << u"XDG_CURRENT_DESKTOP=XFCE;DISPLAY=:0"_s << AllSchemas
                        << TDesktopKind::Xfce;
  QTest::newRow("Xfce by session")
      << u"DESKTOP_SESSION=xfce;DISPLAY=:0"_s << AllSchemas << TDesktopKind::Xfce;
  QTest::newRow("LXQt") << u"XDG_CURRENT_DESKTOP=LXQt;DISPLAY=:0"_s << AllSchemas
                        << TDesktopKind::Lxqt;
  QTest::newRow("LXDE by session")
      << u"DESKTOP_SESSION=LXDE;DISPLAY=:0"_s << AllSchemas << TDesktopKind::Lxde;
  QTest::newRow("sway by name") << u"XDG_CURRENT_DESKTOP=sway;WAYLAND_DISPLAY=wayland-1"_s
                                << AllSchemas << TDesktopKind::Sway;
  QTest::newRow("i3") << u"XDG_CURRENT_DESKTOP=i3;DISPLAY=:0"_s << AllSchemas << X11;
  QTest::newRow("openbox by session")
      << u"DESKTOP_SESSION=openbox;DISPLAY=:1"_s << AllSchemas << X11;
  QTest::newRow("bare Xvfb") << u"DISPLAY=:99"_s << AllSchemas << X11;
  QTest::newRow("sway by its socket, with Xwayland")
      << u"SWAYSOCK=/run/s.sock;DISPLAY=:0;WAYLAND_DISPLAY=w"_s << AllSchemas << TDesktopKind::Sway;
  QTest::newRow("Hyprland has no backend")
      << u"HYPRLAND_INSTANCE_SIGNATURE=x;WAYLAND_DISPLAY=w"_s << AllSchemas << None;
  QTest::newRow("unknown Wayland compositor")
      << u"WAYLAND_DISPLAY=wayland-1;DISPLAY=:0"_s << AllSchemas << None;
  QTest::newRow("no display at all") << QString() << AllSchemas << None;
}

void TestDesktopChoice::choice() {
  QFETCH(QString, environment);
  QFETCH(QStringList, schemas);
  QTEST(ChooseDesktopKind(EnvironmentOf(environment), schemas), "kind");
}

void TestDesktopChoice::swaybgOfTheSession_data() {
  QTest::addColumn<QString>("environment");
  QTest::addColumn<bool>("swaybgRuns");
  QTest::addColumn<TDesktopKind>("kind");
  const auto Swaybg = TDesktopKind::Swaybg, None = TDesktopKind::None;
  QTest::newRow("wayfire") << u"XDG_CURRENT_DESKTOP=wayfire;WAYLAND_DISPLAY=wayland-1"_s << true
                           << Swaybg;
  QTest::newRow("labwc") << u"XDG_CURRENT_DESKTOP=labwc:wlroots;WAYLAND_DISPLAY=wayland-0"_s << true
                         << Swaybg;
  QTest::newRow("Hyprland") << u"HYPRLAND_INSTANCE_SIGNATURE=x;WAYLAND_DISPLAY=w"_s << true
                            << Swaybg;
  QTest::newRow("cage, no swaybg") << u"WAYLAND_DISPLAY=wayland-0"_s << false << None;
  QTest::newRow("sway keeps its own")
      << u"SWAYSOCK=/run/s.sock;WAYLAND_DISPLAY=w"_s << true << TDesktopKind::Sway;
  QTest::newRow("KDE on Wayland keeps its own")
      << u"XDG_CURRENT_DESKTOP=KDE;WAYLAND_DISPLAY=wayland-0;XDG_SESSION_TYPE=wayland"_s << true
      << TDesktopKind::Kde;
  QTest::newRow("bare X11 keeps the root window") << u"DISPLAY=:0"_s << true << TDesktopKind::X11;
}

void TestDesktopChoice::swaybgOfTheSession() {
  QFETCH(QString, environment);
  QFETCH(bool, swaybgRuns);
  QTEST(ChooseDesktopKind(EnvironmentOf(environment), AllSchemas, swaybgRuns), "kind");
}
QTEST_GUILESS_MAIN(TestDesktopChoice)
#include "tst_desktop_choice.moc"
