#include <QtTest>

#include "sync/CalDavClient.h"
#include "sync/MultiStatus.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray MultiStatus(const QByteArray& Inside) {
  return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
         "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
         Inside + "</d:multistatus>";
}

QByteArray Response(const QByteArray& Href, const QByteArray& Props,
                    const QByteArray& Status = "HTTP/1.1 200 OK") {
  return "<d:response><d:href>" + Href + "</d:href><d:propstat><d:prop>" + Props +
         "</d:prop><d:status>" + Status + "</d:status></d:propstat></d:response>";
}

}  // namespace

class TstDavProtocol : public QObject {
  Q_OBJECT

private slots:
  void readsTheMembers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("hrefs");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QList<QByteArray>>("etags");
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("changes and a removed member")
        << MultiStatus(Response("/a/t/1.ics", "<d:getetag>\"e1\"</d:getetag>") +
                       "<d:response><d:href>/a/t/2.ics</d:href>"
                       "<d:status>HTTP/1.1 404 Not Found</d:status></d:response>"
                       "<d:sync-token>http://x/ns/sync/7</d:sync-token>")
        << QStringList{u"/a/t/1.ics"_s, u"/a/t/2.ics"_s} << QList<int>{200, 404}
        << QList<QByteArray>{"\"e1\"", ""} << QByteArray("http://x/ns/sync/7");
    QTest::newRow("escaped and absolute hrefs")
        << MultiStatus(Response("/a/t/a%20b.ics", "<d:getetag>\"e\"</d:getetag>") +
                       Response("http://127.0.0.1:5232/a/t/c.ics", "<d:getetag>\"f\"</d:getetag>"))
        << QStringList{u"/a/t/a b.ics"_s, u"/a/t/c.ics"_s} << QList<int>{200, 200}
        << QList<QByteArray>{"\"e\"", "\"f\""} << QByteArray();
    QTest::newRow("a property not found")
        << MultiStatus(
               "<d:response><d:href>/a/t/1.ics</d:href>"
               "<d:propstat><d:prop><d:getetag>\"kept\"</d:getetag></d:prop>"
               "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
               "<d:propstat><d:prop><d:getetag>\"not\"</d:getetag></d:prop>"
               "<d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>")
        << QStringList{u"/a/t/1.ics"_s} << QList<int>{200} << QList<QByteArray>{"\"kept\""}
        << QByteArray();
    QTest::newRow("other prefixes, unknown elements")
        << QByteArray(
               "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/x.ics</D:href>"
               "<D:propstat><D:prop><D:getetag>\"1\"</D:getetag><X:odd xmlns:X=\"urn:x\">"
               "<X:deeper/></X:odd></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
               "</D:propstat></D:response><D:extra/></D:multistatus>")
        << QStringList{u"/x.ics"_s} << QList<int>{200} << QList<QByteArray>{"\"1\""}
        << QByteArray();
  }

  void readsTheMembers() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, hrefs);
    QFETCH(QList<int>, statuses);
    QFETCH(QList<QByteArray>, etags);
    QFETCH(QByteArray, token);
    const std::optional<TMultiStatus> Answer = ParseMultiStatus(body);
    QVERIFY(Answer);
    QStringList Hrefs;
    QList<int> Statuses;
    QList<QByteArray> ETags;
    for (const TDavResource& Resource : Answer->Resources) {
      Hrefs.append(Resource.Href);
      Statuses.append(Resource.Status);
      ETags.append(Resource.ETag);
    }
    QCOMPARE(Hrefs, hrefs);
    QCOMPARE(Statuses, statuses);
    QCOMPARE(ETags, etags);
    QCOMPARE(Answer->SyncToken, token);
  }

  void readsWhatDiscoveryNeeds() {
    const std::optional<TMultiStatus> Answer = ParseMultiStatus(
        MultiStatus(Response("/alice/",
                             "<d:current-user-principal><d:href>/alice/</d:href>"
                             "</d:current-user-principal><c:calendar-home-set><d:href>/alice/"
                             "</d:href></c:calendar-home-set>") +
                    Response("/alice/tasks/",
                             "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
                             "<d:displayname>Tasks &amp; more</d:displayname>"
                             "<c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
                             "<c:comp name=\"VEVENT\"/></c:supported-calendar-component-set>")));
    QVERIFY(Answer);
    QCOMPARE(Answer->Resources.size(), 2);
    QCOMPARE(Answer->Resources[0].PrincipalHref, u"/alice/"_s);
    QCOMPARE(Answer->Resources[0].CalendarHomeHref, u"/alice/"_s);
    QVERIFY(!Answer->Resources[0].IsCalendar);
    QVERIFY(Answer->Resources[1].IsCalendar);
    QCOMPARE(Answer->Resources[1].DisplayName, u"Tasks & more"_s);
    QCOMPARE(Answer->Resources[1].Components, (QStringList{u"VTODO"_s, u"VEVENT"_s}));
  }

  void refusesWhatIsNoMultiStatus_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a login page") << QByteArray("<html><body>Sign in</body></html>");
    QTest::newRow("cut short")
        << MultiStatus(Response("/a.ics", "<d:getetag>1</d:getetag>")).left(90);
    QTest::newRow("another namespace")
        << QByteArray("<multistatus xmlns=\"urn:not-dav\"><response/></multistatus>");
    QTest::newRow("not XML") << QByteArray("\x00\xff\xfe garbage", 12);
  }

  void refusesWhatIsNoMultiStatus() {
    QFETCH(QByteArray, body);
    QVERIFY(!ParseMultiStatus(body));
  }

  void redirectsKeepTheCredentialsSafe_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("followed");
    QTest::newRow("same plain server")
        << u"http://127.0.0.1:5232/.well-known/caldav"_s << u"http://127.0.0.1:5232/"_s << true;
    QTest::newRow("to another server over HTTPS")
        << u"https://example.org/.well-known/caldav"_s << u"https://dav.example.net/"_s << true;
    QTest::newRow("from plain up to HTTPS")
        << u"http://example.org/.well-known/caldav"_s << u"https://example.org/dav/"_s << true;
    QTest::newRow("down from HTTPS")
        << u"https://example.org/.well-known/caldav"_s << u"http://example.org/dav/"_s << false;
    QTest::newRow("to another plain server")
        << u"http://127.0.0.1:5232/"_s << u"http://192.0.2.7/"_s << false;
    QTest::newRow("to another plain port")
        << u"http://127.0.0.1:5232/"_s << u"http://127.0.0.1:8080/"_s << false;
    QTest::newRow("no address") << u"https://example.org/"_s << QString() << false;
    QTest::newRow("another scheme")
        << u"https://example.org/"_s << u"file:///etc/passwd"_s << false;
  }

  void redirectsKeepTheCredentialsSafe() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, followed);
    QCOMPARE(IsSafeRedirect(QUrl(from), QUrl(to)), followed);
  }

  void plainHttpOnlyToThisMachine_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("inTheClear");
    QTest::newRow("another machine") << u"http://dav.example.org/alice/tasks/"_s << true;
    QTest::newRow("an address on the network") << u"http://192.168.1.20:5232/"_s << true;
    QTest::newRow("HTTPS") << u"https://dav.example.org/"_s << false;
    QTest::newRow("loopback") << u"http://127.0.0.1:5232/"_s << false;
    QTest::newRow("loopback, IPv6") << u"http://[::1]:5232/"_s << false;
    QTest::newRow("localhost") << u"http://LocalHost:5232/"_s << false;
  }

  void plainHttpOnlyToThisMachine() {
    QFETCH(QString, address);
    QFETCH(bool, inTheClear);
    QCOMPARE(SendsCredentialsInTheClear(QUrl(address)), inTheClear);
  }

  void aPlainRequestToAnotherMachineIsNotSent() {
    TCalDavClient Client;
    Client.SetCredentials(u"alice"_s, u"s3cret"_s);
    std::optional<TListing> Listing;
    Client.ListETags(QUrl(u"http://dav.example.org/alice/tasks/"_s),
                     [&](const TListing& Answer) { Listing = Answer; });
    QVERIFY(!Listing);  // told later, as any answer is
    QTRY_VERIFY(Listing.has_value());
    QVERIFY2(Listing->Error.contains(u"https://"), qPrintable(Listing->Error));
    QVERIFY(!Listing->Error.contains(u"s3cret"));
  }
};

QTEST_GUILESS_MAIN(TstDavProtocol)
#include "tst_dav_protocol.moc"
