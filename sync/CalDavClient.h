#pragma once

#include "sync/MultiStatus.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>

// What one request to the server came back with.
struct TDavReply {
  int Status = 0;  // the HTTP status; 0 when no answer came
  QByteArray Body;
  QByteArray ETag;
  QUrl Location;  // a redirect's target, without any user name or password it carried
  // Why the request failed, in words a user knows and without any password; empty when the
  // server answered with success.
  QString Error;
  bool Succeeded() const { return Error.isEmpty(); }
};

// A task list the discovery found.
struct TCalendarInfo {
  QUrl Url;
  QString Name;
};

struct TDiscovery {
  QList<TCalendarInfo> TaskLists;
  QUrl CalendarHome;  // where a new list can be made
  QString Error;
};

// The members of a calendar that changed since a token, or all of them with Full.
struct TListing {
  QHash<QString, QByteArray> ETags;  // href -> ETag
  QStringList Removed;
  QByteArray Token;
  bool Full = false;
  bool TokenRefused = false;  // the server asks for a full listing instead
  QString Error;
};

// Items as the server holds them now.
struct TFetch {
  QList<TDavResource> Found;
  QStringList Missing;
  QString Error;
};

// Whether discovery may follow a redirect, sending the credentials along: to any address over
// HTTPS, and over plain HTTP only to the same server; never from HTTPS down to HTTP.
bool IsSafeRedirect(const QUrl& From, const QUrl& To);

// Whether a request to Url would carry the password readable to anyone on the way: plain HTTP
// to another machine than this one.
bool SendsCredentialsInTheClear(const QUrl& Url);

// The CalDAV requests sync needs, each asynchronous with a time limit. The password stays in
// memory and goes only into the requests' Authorization header.
class TCalDavClient : public QObject {
  Q_OBJECT

public:
  using TReplyHandler = std::function<void(const TDavReply&)>;

  explicit TCalDavClient(QObject* Parent = nullptr);

  void SetCredentials(const QString& User, const QString& Password);
  void SetTimeout(std::chrono::milliseconds Timeout);
  // Plain HTTP to another machine only once the user said so; until then such a request fails
  // before anything is sent.
  void SetPlainHttpConfirmed(bool Confirmed);

  void Discover(const QUrl& Address, const std::function<void(const TDiscovery&)>& Done);
  void MakeCalendar(const QUrl& Url, const QString& Name, TReplyHandler Done);
  // A token of none asks for every member.
  void SyncCollection(const QUrl& Calendar, const QByteArray& Token,
                      std::function<void(const TListing&)> Done);
  void ListETags(const QUrl& Calendar, std::function<void(const TListing&)> Done);
  void MultiGet(const QUrl& Calendar, const QStringList& Hrefs,
                std::function<void(const TFetch&)> Done);
  // An IfMatch of none writes only where no item is (If-None-Match: *).
  void Put(const QUrl& Url, const QByteArray& Text, const QByteArray& IfMatch, TReplyHandler Done);
  void Delete(const QUrl& Url, const QByteArray& IfMatch, TReplyHandler Done);

private:
  void Send(const QByteArray& Verb, const QUrl& Url, const QHash<QByteArray, QByteArray>& Headers,
            const QByteArray& Body, TReplyHandler Done);
  void Propfind(const QUrl& Url, int Depth, const QByteArray& Body, TReplyHandler Done);
  void FindPrincipal(const QUrl& Url, int RedirectsLeft, bool TriedWellKnown,
                     const std::function<void(const TDiscovery&)>& Done);
  void FindHome(const QUrl& Principal, const std::function<void(const TDiscovery&)>& Done);
  void FindTaskLists(const QUrl& Home, const std::function<void(const TDiscovery&)>& Done);

  QNetworkAccessManager m_Network{this};  // a child, so that it moves to this one's thread
  QByteArray m_Authorization;
  std::chrono::milliseconds m_Timeout{30000};
  bool m_PlainHttpConfirmed = false;
};
