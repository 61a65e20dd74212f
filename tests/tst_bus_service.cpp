// The program's service on a private session bus (dbus-run-session with the tests' own bus
// configuration), met by another program that holds its name first.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>
#include <QtTest>

#include <variant>

#include "common/ListCommands.h"
#include "platform/BusService.h"

class TestBusService : public QObject {
  Q_OBJECT

  static QString Owner() {
    return QDBusConnection::sessionBus().interface()->serviceOwner(TBusService::ServiceName);
  }

private slots:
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
};

QTEST_GUILESS_MAIN(TestBusService)
#include "tst_bus_service.moc"
