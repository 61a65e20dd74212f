#include "sync/CalDavClient.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QXmlStreamWriter>

namespace {

const QString Dav = QStringLiteral("DAV:");
const QString CalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");
const QString WellKnownPath = QStringLiteral("/.well-known/caldav");

const QByteArray PrincipalQuery =
    "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
    "<d:current-user-principal/><d:resourcetype/><d:displayname/>"
    "<c:supported-calendar-component-set/></d:prop></d:propfind>";
const QByteArray HomeQuery =
    "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop>"
    "<c:calendar-home-set/></d:prop></d:propfind>";
const QByteArray ETagQuery =
    "<d:propfind xmlns:d=\"DAV:\"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>";

// Where the server is, for a message: never the path's query nor any user information.
QString ServerName(const QUrl& Url) {
  return Url.port() < 0 ? Url.host() : QStringLiteral("%1:%2").arg(Url.host()).arg(Url.port());
}

QString NetworkFailureText(QNetworkReply::NetworkError Error, const QUrl& Url) {
  switch (Error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return QStringLiteral("The server %1 did not answer in time.").arg(ServerName(Url));
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("The server %1 refused the connection.").arg(ServerName(Url));
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("The server %1 was not found.").arg(ServerName(Url));
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("The server %1 could not prove its identity.").arg(ServerName(Url));
    default:
      return QStringLiteral("The connection to the server %1 failed.").arg(ServerName(Url));
  }
}

QString StatusFailureText(int Status, const QUrl& Url) {
  switch (Status) {
    case 401:
      return QStringLiteral("The server %1 did not accept the user name or password.")
          .arg(ServerName(Url));
    case 403:
      return QStringLiteral("The server %1 refused access to %2.").arg(ServerName(Url), Url.path());
    case 404:
      return QStringLiteral("The server %1 has nothing at %2.").arg(ServerName(Url), Url.path());
    default:
      return QStringLiteral("The server %1 answered %2 for %3.")
          .arg(ServerName(Url))
          .arg(Status)
          .arg(Url.path());
  }
}

QUrl WithoutUserInfo(QUrl Url) {
  Url.setUserInfo(QString());
  return Url;
}

QByteArray XmlDocument(const std::function<void(QXmlStreamWriter&)>& Write) {
  QByteArray Body;
  QXmlStreamWriter Writer(&Body);
  Writer.writeStartDocument();
  Writer.writeNamespace(Dav, QStringLiteral("d"));
  Writer.writeNamespace(CalDav, QStringLiteral("c"));
  Write(Writer);
  Writer.writeEndDocument();
  return Body;
}

QByteArray SyncCollectionQuery(const QByteArray& Token) {
  return XmlDocument([&](QXmlStreamWriter& Writer) {
    Writer.writeStartElement(Dav, QStringLiteral("sync-collection"));
    Writer.writeTextElement(Dav, QStringLiteral("sync-token"), QString::fromUtf8(Token));
    Writer.writeTextElement(Dav, QStringLiteral("sync-level"), QStringLiteral("1"));
    Writer.writeStartElement(Dav, QStringLiteral("prop"));
    Writer.writeEmptyElement(Dav, QStringLiteral("getetag"));
    Writer.writeEndElement();
    Writer.writeEndElement();
  });
}

QByteArray MultiGetQuery(const QStringList& Hrefs) {
  return XmlDocument([&](QXmlStreamWriter& Writer) {
    Writer.writeStartElement(CalDav, QStringLiteral("calendar-multiget"));
    Writer.writeStartElement(Dav, QStringLiteral("prop"));
    Writer.writeEmptyElement(Dav, QStringLiteral("getetag"));
    Writer.writeEmptyElement(CalDav, QStringLiteral("calendar-data"));
    Writer.writeEndElement();
    for (const QString& Href : Hrefs)
      Writer.writeTextElement(Dav, QStringLiteral("href"),
                              QString::fromLatin1(QUrl(Href).toEncoded(QUrl::FullyEncoded)));
    Writer.writeEndElement();
  });
}

QByteArray MakeCalendarQuery(const QString& Name) {
  return XmlDocument([&](QXmlStreamWriter& Writer) {
    Writer.writeStartElement(CalDav, QStringLiteral("mkcalendar"));
    Writer.writeStartElement(Dav, QStringLiteral("set"));
    Writer.writeStartElement(Dav, QStringLiteral("prop"));
    Writer.writeTextElement(Dav, QStringLiteral("displayname"), Name);
    Writer.writeStartElement(CalDav, QStringLiteral("supported-calendar-component-set"));
    Writer.writeEmptyElement(CalDav, QStringLiteral("comp"));
    Writer.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
    Writer.writeEndElement();
    Writer.writeEndElement();
    Writer.writeEndElement();
    Writer.writeEndElement();
  });
}

bool HoldsTasks(const TDavResource& Resource) {
  return Resource.IsCalendar &&
         (Resource.Components.isEmpty() || Resource.Components.contains(QStringLiteral("VTODO")));
}

bool IsCollection(const QString& Href) { return Href.endsWith(QLatin1Char('/')); }

// RFC 6578 lets a server refuse a token at any time; a client then lists everything afresh.
bool IsTokenRefused(const TDavReply& Reply) {
  return Reply.Status == 403 || Reply.Status == 409 || Reply.Status == 400 || Reply.Status == 405 ||
         Reply.Status == 501 || (Reply.Status == 207 && !ParseMultiStatus(Reply.Body));
}

TListing ListingOf(const TDavReply& Reply, bool Full) {
  TListing Listing;
  Listing.Full = Full;
  if (!Reply.Succeeded()) {
    Listing.Error = Reply.Error;
    return Listing;
  }
  const std::optional<TMultiStatus> Answer = ParseMultiStatus(Reply.Body);
  if (!Answer) {
    Listing.Error = QStringLiteral("The server's list of tasks could not be read.");
    return Listing;
  }
  Listing.Token = Answer->SyncToken;
  for (const TDavResource& Resource : Answer->Resources) {
    if (IsCollection(Resource.Href))
      continue;
    if (Resource.Status == 404)
      Listing.Removed.append(Resource.Href);
    else if (!Resource.ETag.isEmpty())
      Listing.ETags.insert(Resource.Href, Resource.ETag);
  }
  return Listing;
}

}  // namespace

bool IsSafeRedirect(const QUrl& From, const QUrl& To) {
  if (!To.isValid() || To.host().isEmpty())
    return false;
  const QString Https = QStringLiteral("https");
  if (To.scheme() == Https)
    return true;
  return To.scheme() == From.scheme() && From.scheme() != Https && To.host() == From.host() &&
         To.port() == From.port();
}

TCalDavClient::TCalDavClient(QObject* Parent) : QObject(Parent) {}

void TCalDavClient::SetCredentials(const QString& User, const QString& Password) {
  m_Authorization = "Basic " + (User + QLatin1Char(':') + Password).toUtf8().toBase64();
}

void TCalDavClient::SetTimeout(std::chrono::milliseconds Timeout) { m_Timeout = Timeout; }

void TCalDavClient::SetPlainHttpConfirmed(bool Confirmed) { m_PlainHttpConfirmed = Confirmed; }

bool SendsCredentialsInTheClear(const QUrl& Url) {
  if (Url.scheme() != QStringLiteral("http"))
    return false;
  const QString Host = Url.host();
  return Host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0 &&
         !QHostAddress(Host).isLoopback();
}

void TCalDavClient::Send(const QByteArray& Verb, const QUrl& Url,
                         const QHash<QByteArray, QByteArray>& Headers, const QByteArray& Body,
                         TReplyHandler Done) {
  if (SendsCredentialsInTheClear(Url) && !m_PlainHttpConfirmed) {
    TDavReply Refused;
    Refused.Error = QStringLiteral(
                        "The address of %1 starts with http://, which would send the "
                        "password readable to anyone on the way; use https://.")
                        .arg(ServerName(Url));
    QMetaObject::invokeMethod(
        this, [Refused, Done = std::move(Done)] { Done(Refused); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest Request(WithoutUserInfo(Url));
  Request.setTransferTimeout(int(m_Timeout.count()));
  // A redirect may carry the credentials in its address (Radicale echoes them): never follow
  // one blindly, and never keep its user information.
  Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  if (!m_Authorization.isEmpty())
    Request.setRawHeader("Authorization", m_Authorization);
  for (auto Header = Headers.cbegin(); Header != Headers.cend(); ++Header)
    Request.setRawHeader(Header.key(), Header.value());
  QNetworkReply* Reply = m_Network.sendCustomRequest(Request, Verb, Body);
  connect(Reply, &QNetworkReply::finished, this, [Reply, Done = std::move(Done)] {
    Reply->deleteLater();
    TDavReply Answer;
    Answer.Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (Reply->isOpen())
      Answer.Body = Reply->readAll();
    Answer.ETag = Reply->rawHeader("ETag");
    // Qt's parsed Location header drops a relative address, which servers send (Radicale).
    const QUrl Location = QUrl::fromEncoded(Reply->rawHeader("Location"));
    if (Location.isValid())
      Answer.Location = WithoutUserInfo(Reply->url().resolved(Location));
    if (Answer.Status == 0)
      Answer.Error = NetworkFailureText(Reply->error(), Reply->url());
    else if (Answer.Status < 200 || Answer.Status > 299)
      Answer.Error = StatusFailureText(Answer.Status, Reply->url());
    Done(Answer);
  });
}

void TCalDavClient::Propfind(const QUrl& Url, int Depth, const QByteArray& Body,
                             TReplyHandler Done) {
  Send("PROPFIND", Url,
       {{"Depth", QByteArray::number(Depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
       Body, std::move(Done));
}

void TCalDavClient::Discover(const QUrl& Address,
                             const std::function<void(const TDiscovery&)>& Done) {
  FindPrincipal(WithoutUserInfo(Address), 5, Address.path() == WellKnownPath, Done);
}

// A server root may not answer for the user; the well-known address leads to the one that
// does (RFC 6764), and is tried once unless the server refused the credentials.
void TCalDavClient::FindPrincipal(const QUrl& Url, int RedirectsLeft, bool TriedWellKnown,
                                  const std::function<void(const TDiscovery&)>& Done) {
  Propfind(Url, 0, PrincipalQuery, [=, this](const TDavReply& Reply) {
    if (Reply.Status >= 300 && Reply.Status < 400 && RedirectsLeft > 0 &&
        IsSafeRedirect(Url, Reply.Location))
      return FindPrincipal(Reply.Location, RedirectsLeft - 1, TriedWellKnown, Done);
    const std::optional<TMultiStatus> Answer =
        Reply.Succeeded() ? ParseMultiStatus(Reply.Body) : std::nullopt;
    const TDavResource Found =
        Answer && !Answer->Resources.isEmpty() ? Answer->Resources.first() : TDavResource();
    if (HoldsTasks(Found))
      return Done({{{Url, Found.DisplayName}}, {}, {}});
    if (!Found.PrincipalHref.isEmpty())
      return FindHome(Url.resolved(QUrl(Found.PrincipalHref)), Done);
    if (!TriedWellKnown && Reply.Status != 401)
      return FindPrincipal(Url.resolved(QUrl(WellKnownPath)), RedirectsLeft, true, Done);
    Done({{},
          {},
          Reply.Succeeded()
              ? QStringLiteral("The server %1 offers no CalDAV task lists.").arg(ServerName(Url))
              : Reply.Error});
  });
}

void TCalDavClient::FindHome(const QUrl& Principal,
                             const std::function<void(const TDiscovery&)>& Done) {
  Propfind(Principal, 0, HomeQuery, [this, Principal, Done](const TDavReply& Reply) {
    const std::optional<TMultiStatus> Answer =
        Reply.Succeeded() ? ParseMultiStatus(Reply.Body) : std::nullopt;
    if (!Answer || Answer->Resources.isEmpty() ||
        Answer->Resources.first().CalendarHomeHref.isEmpty())
      return Done({{},
                   {},
                   Reply.Succeeded() ? QStringLiteral("The server %1 names no calendars for "
                                                      "this user.")
                                           .arg(ServerName(Principal))
                                     : Reply.Error});
    FindTaskLists(Principal.resolved(QUrl(Answer->Resources.first().CalendarHomeHref)), Done);
  });
}

void TCalDavClient::FindTaskLists(const QUrl& Home,
                                  const std::function<void(const TDiscovery&)>& Done) {
  Propfind(Home, 1, PrincipalQuery, [Home, Done](const TDavReply& Reply) {
    TDiscovery Discovery;
    Discovery.CalendarHome = Home;
    const std::optional<TMultiStatus> Answer =
        Reply.Succeeded() ? ParseMultiStatus(Reply.Body) : std::nullopt;
    if (!Answer) {
      Discovery.Error = Reply.Succeeded()
                            ? QStringLiteral("The server's list of calendars could not be read.")
                            : Reply.Error;
      return Done(Discovery);
    }
    for (const TDavResource& Resource : Answer->Resources)
      if (HoldsTasks(Resource))
        Discovery.TaskLists.append({Home.resolved(QUrl(Resource.Href)), Resource.DisplayName});
    Done(Discovery);
  });
}

void TCalDavClient::MakeCalendar(const QUrl& Url, const QString& Name, TReplyHandler Done) {
  Send("MKCALENDAR", Url, {{"Content-Type", "application/xml; charset=utf-8"}},
       MakeCalendarQuery(Name), std::move(Done));
}

void TCalDavClient::SyncCollection(const QUrl& Calendar, const QByteArray& Token,
                                   std::function<void(const TListing&)> Done) {
  Send("REPORT", Calendar, {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
       SyncCollectionQuery(Token), [Done = std::move(Done)](const TDavReply& Reply) {
         if (IsTokenRefused(Reply)) {
           TListing Refused;
           Refused.TokenRefused = true;
           return Done(Refused);
         }
         Done(ListingOf(Reply, false));
       });
}

void TCalDavClient::ListETags(const QUrl& Calendar, std::function<void(const TListing&)> Done) {
  Propfind(Calendar, 1, ETagQuery,
           [Done = std::move(Done)](const TDavReply& Reply) { Done(ListingOf(Reply, true)); });
}

void TCalDavClient::MultiGet(const QUrl& Calendar, const QStringList& Hrefs,
                             std::function<void(const TFetch&)> Done) {
  if (Hrefs.isEmpty())
    return Done({});
  Send("REPORT", Calendar, {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}},
       MultiGetQuery(Hrefs), [Done = std::move(Done)](const TDavReply& Reply) {
         TFetch Fetch;
         const std::optional<TMultiStatus> Answer =
             Reply.Succeeded() ? ParseMultiStatus(Reply.Body) : std::nullopt;
         if (!Answer) {
           Fetch.Error = Reply.Succeeded() ? QStringLiteral("The server's tasks could not be read.")
                                           : Reply.Error;
           return Done(Fetch);
         }
         for (const TDavResource& Resource : Answer->Resources) {
           if (Resource.Status == 404)
             Fetch.Missing.append(Resource.Href);
           else if (!Resource.CalendarData.isEmpty())
             Fetch.Found.append(Resource);
         }
         Done(Fetch);
       });
}

void TCalDavClient::Put(const QUrl& Url, const QByteArray& Text, const QByteArray& IfMatch,
                        TReplyHandler Done) {
  QHash<QByteArray, QByteArray> Headers{{"Content-Type", "text/calendar; charset=utf-8"}};
  if (IfMatch.isEmpty())
    Headers.insert("If-None-Match", "*");
  else
    Headers.insert("If-Match", IfMatch);
  Send("PUT", Url, Headers, Text, std::move(Done));
}

void TCalDavClient::Delete(const QUrl& Url, const QByteArray& IfMatch, TReplyHandler Done) {
  Send("DELETE", Url, {{"If-Match", IfMatch}}, {}, std::move(Done));
}
