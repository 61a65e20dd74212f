#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One member of a WebDAV multi-status answer, with the properties this client asks for.
struct TDavResource {
  QString Href;  // a path, decoded
  // The member's own status when the server gives one (404 for a removed member), else 200
  // when any property was found.
  int Status = 0;
  QByteArray ETag;
  QByteArray CalendarData;
  QString DisplayName;
  QString PrincipalHref;
  QString CalendarHomeHref;
  bool IsCalendar = false;
  QStringList Components;  // the supported calendar component set, such as VTODO
};

struct TMultiStatus {
  QList<TDavResource> Resources;
  QByteArray SyncToken;
};

// The answer of a 207 Multi-Status; nullopt when it is no well-formed multistatus document.
std::optional<TMultiStatus> ParseMultiStatus(const QByteArray& Body);

// A path as hrefs are compared: decoded, whatever escaping the server chose.
QString NormalizedHref(const QString& Href);
