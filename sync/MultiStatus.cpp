#include "sync/MultiStatus.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace {

const QString Dav = QStringLiteral("DAV:");
const QString CalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

bool Is(const QXmlStreamReader& Reader, const QString& Namespace, QStringView Name) {
  return Reader.namespaceUri() == Namespace && Reader.name() == Name;
}

int StatusCode(const QString& StatusLine) {
  const QStringList Parts = StatusLine.simplified().split(QLatin1Char(' '));
  return Parts.size() >= 2 ? Parts[1].toInt() : 0;
}

// The text of the href elements inside the current element, which it reads to its end.
QString FirstHrefInside(QXmlStreamReader& Reader) {
  QString Href;
  while (Reader.readNextStartElement()) {
    if (Is(Reader, Dav, u"href") && Href.isEmpty())
      Href = NormalizedHref(Reader.readElementText().trimmed());
    else
      Reader.skipCurrentElement();
  }
  return Href;
}

void ReadResourceType(QXmlStreamReader& Reader, TDavResource& Resource) {
  while (Reader.readNextStartElement()) {
    if (Is(Reader, CalDav, u"calendar"))
      Resource.IsCalendar = true;
    Reader.skipCurrentElement();
  }
}

void ReadComponents(QXmlStreamReader& Reader, TDavResource& Resource) {
  while (Reader.readNextStartElement()) {
    if (Is(Reader, CalDav, u"comp"))
      Resource.Components.append(Reader.attributes().value(QStringLiteral("name")).toString());
    Reader.skipCurrentElement();
  }
}

void ReadProp(QXmlStreamReader& Reader, TDavResource& Found) {
  while (Reader.readNextStartElement()) {
    if (Is(Reader, Dav, u"getetag"))
      Found.ETag = Reader.readElementText().trimmed().toUtf8();
    else if (Is(Reader, CalDav, u"calendar-data"))
      Found.CalendarData = Reader.readElementText().toUtf8();
    else if (Is(Reader, Dav, u"displayname"))
      Found.DisplayName = Reader.readElementText().trimmed();
    else if (Is(Reader, Dav, u"current-user-principal"))
      Found.PrincipalHref = FirstHrefInside(Reader);
    else if (Is(Reader, CalDav, u"calendar-home-set"))
      Found.CalendarHomeHref = FirstHrefInside(Reader);
    else if (Is(Reader, Dav, u"resourcetype"))
      ReadResourceType(Reader, Found);
    else if (Is(Reader, CalDav, u"supported-calendar-component-set"))
      ReadComponents(Reader, Found);
    else
      Reader.skipCurrentElement();
  }
}

template <class TValue>
void TakeFound(TValue& Into, const TValue& Found) {
  if (!Found.isEmpty())
    Into = Found;
}

// Properties count only from a propstat whose status says they were found.
void ReadPropstat(QXmlStreamReader& Reader, TDavResource& Resource) {
  TDavResource Found;
  int Status = 0;
  while (Reader.readNextStartElement()) {
    if (Is(Reader, Dav, u"prop"))
      ReadProp(Reader, Found);
    else if (Is(Reader, Dav, u"status"))
      Status = StatusCode(Reader.readElementText());
    else
      Reader.skipCurrentElement();
  }
  if (Status < 200 || Status > 299)
    return;
  if (!Resource.Status)
    Resource.Status = Status;
  TakeFound(Resource.ETag, Found.ETag);
  TakeFound(Resource.CalendarData, Found.CalendarData);
  TakeFound(Resource.DisplayName, Found.DisplayName);
  TakeFound(Resource.PrincipalHref, Found.PrincipalHref);
  TakeFound(Resource.CalendarHomeHref, Found.CalendarHomeHref);
  Resource.IsCalendar = Resource.IsCalendar || Found.IsCalendar;
  Resource.Components += Found.Components;
}

TDavResource ReadResponse(QXmlStreamReader& Reader) {
  TDavResource Resource;
  while (Reader.readNextStartElement()) {
    if (Is(Reader, Dav, u"href"))
      Resource.Href = NormalizedHref(Reader.readElementText().trimmed());
    else if (Is(Reader, Dav, u"status"))
      Resource.Status = StatusCode(Reader.readElementText());
    else if (Is(Reader, Dav, u"propstat"))
      ReadPropstat(Reader, Resource);
    else
      Reader.skipCurrentElement();
  }
  return Resource;
}

}  // namespace

std::optional<TMultiStatus> ParseMultiStatus(const QByteArray& Body) {
  QXmlStreamReader Reader(Body);
  if (!Reader.readNextStartElement() || !Is(Reader, Dav, u"multistatus"))
    return std::nullopt;
  TMultiStatus Answer;
  while (Reader.readNextStartElement()) {
    if (Is(Reader, Dav, u"response"))
      Answer.Resources.append(ReadResponse(Reader));
    else if (Is(Reader, Dav, u"sync-token"))
      Answer.SyncToken = Reader.readElementText().trimmed().toUtf8();
    else
      Reader.skipCurrentElement();
  }
  if (Reader.hasError())
    return std::nullopt;
  return Answer;
}

QString NormalizedHref(const QString& Href) { return QUrl(Href).path(QUrl::FullyDecoded); }
