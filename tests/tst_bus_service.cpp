// The program's service on a private session bus (dbus-run-session with the tests' own bus
// configuration), met by another program that holds its name first.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

#include <variant>

#include "common/ListCommands.h"
#include "platform/BusService.h"

namespace {

// An arg's direction, which a signal's arg and a method's arg without one have by default.
QString Direction(const QXmlStreamReader& Reader, QStringView Parent) {
  const QStringView Given = Reader.attributes().value(QLatin1String("direction"));
  if (!Given.isEmpty())
    return Given.toString();
  return Parent == u"signal" ? QStringLiteral("out") : QStringLiteral("in");
}

// An introspection element as a comparable text: attributes sorted, an arg's direction given,
// the in args and the out args each in their order, every other child sorted, since only the
// order of the args has a meaning.
QString CanonicalElement(QXmlStreamReader& Reader, QStringView Parent) {
  const QString Name = Reader.name().toString();
  QStringList Attributes;
  for (const QXmlStreamAttribute& Attribute : Reader.attributes())
    if (Attribute.name() != u"direction")
      Attributes << QStringLiteral("%1=%2").arg(Attribute.name(), Attribute.value());
  if (Name == u"arg")
    Attributes << QStringLiteral("direction=") + Direction(Reader, Parent);
  Attributes.sort();
  QStringList InArgs;
  QStringList OutArgs;
  QStringList Others;
  while (Reader.readNextStartElement()) {
    QStringList& Into = Reader.name() != u"arg"             ? Others
                        : Direction(Reader, Name) == u"out" ? OutArgs
                                                            : InArgs;
    Into << CanonicalElement(Reader, Name);
  }
  Others.sort();
  return QStringLiteral("%1[%2](%3)")
      .arg(Name, Attributes.join(u' '), (InArgs + OutArgs + Others).join(QStringLiteral(", ")));
}

// The interface Name of an introspection document, or an empty text when it holds none.
QString CanonicalInterface(const QString& Document, const QString& Name) {
  QXmlStreamReader Reader(Document);
  if (!Reader.readNextStartElement())
    return {};
  while (Reader.readNextStartElement()) {
    if (Reader.name() == u"interface" && Reader.attributes().value(QLatin1String("name")) == Name)
      return CanonicalElement(Reader, u"node");
    Reader.skipCurrentElement();
  }
  return {};
}

}  // namespace

class TestBusService : public QObject {
  Q_OBJECT

  static QString Owner() {
    return QDBusConnection::sessionBus().interface()->serviceOwner(TBusService::ServiceName);
  }

private slots:
  // What a test that failed midway still held, so that the next one starts on a clean bus.
  void cleanup() {
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::sessionBus().interface()->unregisterService(TBusService::ServiceName);
    QDBusConnection::sessionBus().unregisterObject(TBusService::ObjectPath);
  }

  void aFreeNameIsTakenAtOnce() {
    TBusService Service([](const QStringList&) { return TCommandAnswer{}; });
    QCOMPARE(Service.Register(), TBusService::TClaim::Owned);
    QCOMPARE(Owner(), QDBusConnection::sessionBus().baseService());
    QVERIFY(QDBusConnection::sessionBus().interface()->unregisterService(TBusService::ServiceName));
    QDBusConnection::sessionBus().unregisterObject(TBusService::ObjectPath);
  }

  // The other program keeps the name while it runs; once it lets go, the commands reach us.
  void aTakenNameComesWhenItFrees() {
    QDBusConnection Squatter =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("squatter"));
    QVERIFY(Squatter.registerService(TBusService::ServiceName));
    QStringList Heard;
    TBusService Service([&Heard](const QStringList& Words) {
      Heard = Words;
      return TCommandAnswer{TCommandAnswer::Done, QStringLiteral("[]\n"), {}};
    });
    QSignalSpy Acquired(&Service, &TBusService::NameAcquired);
    QCOMPARE(Service.Register(), TBusService::TClaim::Waiting);
    QCOMPARE(Owner(), Squatter.baseService());

    QVERIFY(Squatter.unregisterService(TBusService::ServiceName));
    QVERIFY(Acquired.wait(5000));
    QCOMPARE(Owner(), QDBusConnection::sessionBus().baseService());
    // Not waited on blocking: the service answers from this thread's event loop.
    QDBusPendingCall Answer = Squatter.asyncCall(
        QDBusMessage::createMethodCall(TBusService::ServiceName, TBusService::ObjectPath,
                                       TBusService::ServiceName, QStringLiteral("List"))
        << QString());
    QTRY_VERIFY(Answer.isFinished());
    QVERIFY2(!Answer.isError(), qPrintable(Answer.error().message()));
    QCOMPARE(Heard, (QStringList{QStringLiteral("list"), QStringLiteral("--json")}));
    QDBusConnection::disconnectFromBus(QStringLiteral("squatter"));
    QDBusConnection::sessionBus().unregisterObject(TBusService::ObjectPath);
  }

  // A bus that takes the object from nobody else refuses ours, and says why.
  void aRefusalIsToldWithItsReason() {
    QObject Other;
    QVERIFY(QDBusConnection::sessionBus().registerObject(TBusService::ObjectPath, &Other));
    TBusService Service([](const QStringList&) { return TCommandAnswer{}; });
    QCOMPARE(Service.Register(), TBusService::TClaim::Refused);
    QVERIFY2(Service.RefusalText().contains(TBusService::ObjectPath),
             qPrintable(Service.RefusalText()));
    QDBusConnection::sessionBus().unregisterObject(TBusService::ObjectPath);
  }

  void aDescriptionLikeAnOptionIsText_data() {
    QTest::addColumn<QString>("Description");
    for (const char* Text : {"--help", "-x", "--", "--category", "--json", "-"})
      QTest::newRow(Text) << QString::fromLatin1(Text);
  }

  // Add's description is the item's text whatever it starts with: the command line's parser,
  // which the program answers the bus with, hears it as no option.
  void aDescriptionLikeAnOptionIsText() {
    QFETCH(QString, Description);
    TBusService Service([](const QStringList& Words) {
      const auto Parsed = ParseListCommand(Words, 45000);
      if (const auto* Answer = std::get_if<TCommandAnswer>(&Parsed))
        return *Answer;
      return TCommandAnswer{TCommandAnswer::Done, std::get<TListCommand>(Parsed).Text, {}};
    });
    QCOMPARE(Service.Register(), TBusService::TClaim::Owned);
    QDBusConnection Client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QDBusPendingCall Answer = Client.asyncCall(
        QDBusMessage::createMethodCall(TBusService::ServiceName, TBusService::ObjectPath,
                                       TBusService::ServiceName, QStringLiteral("Add"))
        << Description << QString() << QString() << false);
    QTRY_VERIFY(Answer.isFinished());
    QVERIFY2(!Answer.isError(), qPrintable(Answer.error().message()));
    QCOMPARE(Answer.reply().arguments().value(0).toString(), Description);
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QVERIFY(QDBusConnection::sessionBus().interface()->unregisterService(TBusService::ServiceName));
    QDBusConnection::sessionBus().unregisterObject(TBusService::ObjectPath);
  }

  // The object on the bus is what the interface file that clients read says it is.
  void theObjectIsItsInterfaceFile() {
    QFile File(QStringLiteral(BUS_INTERFACE_FILE));
    QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(File.errorString()));
    const QString Expected =
        CanonicalInterface(QString::fromUtf8(File.readAll()), TBusService::ServiceName);
    QVERIFY(!Expected.isEmpty());
    TBusService Service([](const QStringList&) { return TCommandAnswer{}; });
    QCOMPARE(Service.Register(), TBusService::TClaim::Owned);
    QDBusConnection Client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QDBusPendingCall Answer = Client.asyncCall(QDBusMessage::createMethodCall(
        TBusService::ServiceName, TBusService::ObjectPath,
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    QTRY_VERIFY(Answer.isFinished());
    QVERIFY2(!Answer.isError(), qPrintable(Answer.error().message()));
    QCOMPARE(CanonicalInterface(Answer.reply().arguments().value(0).toString(),
                                TBusService::ServiceName),
             Expected);
  }

  void aChangeNamesItsItems_data() {
    QTest::addColumn<QStringList>("Added");
    QTest::addColumn<QStringList>("Changed");
    QTest::addColumn<QStringList>("Removed");
    QTest::newRow("items of each kind") << QStringList{QStringLiteral("a1")}
                                        << QStringList{QStringLiteral("c1"), QStringLiteral("c2")}
                                        << QStringList{QStringLiteral("r1")};
    QTest::newRow("no items named") << QStringList() << QStringList() << QStringList();
  }

  // A client that follows the list hears which items were added, changed and removed.
  void aChangeNamesItsItems() {
    QFETCH(QStringList, Added);
    QFETCH(QStringList, Changed);
    QFETCH(QStringList, Removed);
    TBusService Service([](const QStringList&) { return TCommandAnswer{}; });
    QCOMPARE(Service.Register(), TBusService::TClaim::Owned);
    QDBusConnection Client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    QSignalSpy Heard(this, &TestBusService::ListChangedHeard);
    QVERIFY(Client.connect(TBusService::ServiceName, TBusService::ObjectPath,
                           TBusService::ServiceName, QStringLiteral("ListChanged"), this,
                           SIGNAL(ListChangedHeard(QDBusMessage))));
    // The bus takes a connection's messages in order: once it answered this, it has the match.
    QVERIFY(Client.interface()->isServiceRegistered(TBusService::ServiceName).value());

    Service.NotifyListChanged(Added, Changed, Removed);
    QVERIFY(Heard.wait(5000));
    const auto Message = Heard.takeFirst().value(0).value<QDBusMessage>();
    QCOMPARE(Message.signature(), QStringLiteral("asasas"));
    QCOMPARE(Message.arguments().value(0).toStringList(), Added);
    QCOMPARE(Message.arguments().value(1).toStringList(), Changed);
    QCOMPARE(Message.arguments().value(2).toStringList(), Removed);
  }

signals:
  void ListChangedHeard(const QDBusMessage& Message);
};

QTEST_GUILESS_MAIN(TestBusService)
#include "tst_bus_service.moc"
