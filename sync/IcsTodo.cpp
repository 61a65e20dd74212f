#include "sync/IcsTodo.h"

#include "sync/ContentLines.h"

#include <libical/ical.h>
#include <QTimeZone>
#include <memory>

namespace {

const QDate FirstListDay(1899, 12, 30);
const char SortOrderName[] = "X-APPLE-SORT-ORDER";

struct TComponentFree {
  void operator()(icalcomponent* Component) const { icalcomponent_free(Component); }
};
using TComponent = std::unique_ptr<icalcomponent, TComponentFree>;

struct TPropertyFree {
  void operator()(icalproperty* Property) const { icalproperty_free(Property); }
};
using TProperty = std::unique_ptr<icalproperty, TPropertyFree>;

QByteArray Serialized(TProperty Property) {
  char* Text = icalproperty_as_ical_string_r(Property.get());
  QByteArray Line(Text);
  icalmemory_free_buffer(Text);
  return Line;
}

icaltimetype UtcTime(const QDateTime& Time) {
  return icaltime_from_timet_with_zone(static_cast<time_t>(Time.toSecsSinceEpoch()), 0,
                                       icaltimezone_get_utc_timezone());
}

icaltimetype DateValue(const QDate& Date) {
  icaltimetype Value = icaltime_null_date();
  Value.year = Date.year();
  Value.month = Date.month();
  Value.day = Date.day();
  return Value;
}

// A DATE-TIME names its zone by TZID; Qt knows the IANA names, so no VTIMEZONE is needed.
QDateTime PropertyTime(icalproperty* Property) {
  const icaltimetype Value = icalvalue_get_datetime(icalproperty_get_value(Property));
  const QDate Date(Value.year, Value.month, Value.day);
  if (Value.is_date)
    return Date.startOfDay();
  const QTime Clock(Value.hour, Value.minute, Value.second);
  if (icaltime_is_utc(Value))
    return QDateTime(Date, Clock, QTimeZone::utc());
  if (icalparameter* Tzid = icalproperty_get_first_parameter(Property, ICAL_TZID_PARAMETER)) {
    const QTimeZone Zone(QByteArray(icalparameter_get_tzid(Tzid)));
    if (Zone.isValid())
      return QDateTime(Date, Clock, Zone);
  }
  return QDateTime(Date, Clock);
}

QDateTime TimeOf(icalcomponent* Todo, icalproperty_kind Kind) {
  icalproperty* Property = icalcomponent_get_first_property(Todo, Kind);
  return Property ? PropertyTime(Property) : QDateTime();
}

std::optional<qint32> LocalDay(const QDateTime& Time) {
  if (!Time.isValid())
    return std::nullopt;
  return TIcsTodo::DayNumber(Time.toLocalTime().date());
}

QStringList CategoriesOf(icalcomponent* Todo) {
  QStringList Values;
  for (icalproperty* Property = icalcomponent_get_first_property(Todo, ICAL_CATEGORIES_PROPERTY);
       Property; Property = icalcomponent_get_next_property(Todo, ICAL_CATEGORIES_PROPERTY)) {
    const QString Value = QString::fromUtf8(icalproperty_get_categories(Property));
    if (!Value.isEmpty())
      Values.append(Value);
  }
  return Values;
}

bool IsDone(icalcomponent* Todo) {
  const icalproperty_status Status = icalcomponent_get_status(Todo);
  if (Status == ICAL_STATUS_COMPLETED || Status == ICAL_STATUS_CANCELLED)
    return true;
  if (icalcomponent_get_first_property(Todo, ICAL_COMPLETED_PROPERTY))
    return true;
  icalproperty* Percent = icalcomponent_get_first_property(Todo, ICAL_PERCENTCOMPLETE_PROPERTY);
  return Percent && icalproperty_get_percentcomplete(Percent) == 100;
}

bool IsHighlighted(icalcomponent* Todo) {
  icalproperty* Priority = icalcomponent_get_first_property(Todo, ICAL_PRIORITY_PROPERTY);
  const int Value = Priority ? icalproperty_get_priority(Priority) : 0;
  return Value >= 1 && Value <= 4;
}

std::optional<qint64> SortOrderOf(icalcomponent* Todo) {
  for (icalproperty* Property = icalcomponent_get_first_property(Todo, ICAL_X_PROPERTY); Property;
       Property = icalcomponent_get_next_property(Todo, ICAL_X_PROPERTY)) {
    if (qstrcmp(icalproperty_get_x_name(Property), SortOrderName) != 0)
      continue;
    bool Ok = false;
    const qint64 Order = QByteArray(icalproperty_get_x(Property)).trimmed().toLongLong(&Ok);
    if (Ok)
      return Order;
  }
  return std::nullopt;
}

QDateTime CreatedTime(qint32 Day, const QDateTime& Now) {
  const QDate Date = TIcsTodo::DateOfDay(Day);
  return Date == Now.toLocalTime().date() ? Now : QDateTime(Date, QTime(12, 0));
}

// What a text's properties become when one field changes: the names replaced, the new lines.
struct TPropertyEdit {
  QSet<QByteArray> Names;
  QByteArray Lines;
};

TPropertyEdit SummaryEdit(const QString& Description) {
  return {{"SUMMARY"}, Serialized(TProperty(icalproperty_new_summary(Description.toUtf8())))};
}

TPropertyEdit CategoriesEdit(const QString& Category, QStringList Others) {
  if (!Category.isEmpty())
    Others.prepend(Category);
  QByteArray Lines;
  for (const QString& Value : std::as_const(Others))
    Lines += Serialized(TProperty(icalproperty_new_categories(Value.toUtf8())));
  return {{"CATEGORIES"}, Lines};
}

TPropertyEdit DeadlineEdit(qint32 Deadline) {
  if (Deadline <= 0)
    return {{"DUE"}, {}};
  return {{"DUE"},
          Serialized(TProperty(icalproperty_new_due(DateValue(TIcsTodo::DateOfDay(Deadline)))))};
}

TPropertyEdit HighlightEdit(bool Highlight) {
  return {{"PRIORITY"},
          Highlight ? Serialized(TProperty(icalproperty_new_priority(1))) : QByteArray()};
}

// Clients read done from any of the three, so they always change together.
TPropertyEdit DoneEdit(bool Done, const QDateTime& Now) {
  TPropertyEdit Edit{{"STATUS", "COMPLETED", "PERCENT-COMPLETE"}, {}};
  Edit.Lines += Serialized(
      TProperty(icalproperty_new_status(Done ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION)));
  if (Done)
    Edit.Lines += Serialized(TProperty(icalproperty_new_completed(UtcTime(Now))));
  Edit.Lines += Serialized(TProperty(icalproperty_new_percentcomplete(Done ? 100 : 0)));
  return Edit;
}

TPropertyEdit CreatedEdit(qint32 Created, const QDateTime& Now) {
  return {{"CREATED"},
          Serialized(TProperty(icalproperty_new_created(UtcTime(CreatedTime(Created, Now)))))};
}

TPropertyEdit StampEdit(const QDateTime& Now) {
  return {{"LAST-MODIFIED", "DTSTAMP"},
          Serialized(TProperty(icalproperty_new_lastmodified(UtcTime(Now)))) +
              Serialized(TProperty(icalproperty_new_dtstamp(UtcTime(Now))))};
}

TPropertyEdit SortOrderEdit(qint64 Order) {
  TProperty Property(icalproperty_new_x(QByteArray::number(Order).constData()));
  icalproperty_set_x_name(Property.get(), SortOrderName);
  return {{SortOrderName}, Serialized(std::move(Property))};
}

QByteArray Edited(const QByteArray& Text, const QList<TPropertyEdit>& Edits) {
  TContentLines Lines(Text);
  for (const TPropertyEdit& Edit : Edits)
    Lines.ReplaceTodoProperties(Edit.Names, Edit.Lines);
  return Lines.Text();
}

}  // namespace

qint32 TIcsTodo::DayNumber(const QDate& Date) { return qint32(FirstListDay.daysTo(Date)); }

QDate TIcsTodo::DateOfDay(qint32 Day) { return FirstListDay.addDays(Day); }

std::optional<TIcsTodo> TIcsTodo::Parse(const QByteArray& Text, QString& Error) {
  const TComponent Root(icalcomponent_new_from_string(Text.constData()));
  icalcomponent* Todo = nullptr;
  if (Root)
    Todo = icalcomponent_isa(Root.get()) == ICAL_VTODO_COMPONENT
               ? Root.get()
               : icalcomponent_get_first_component(Root.get(), ICAL_VTODO_COMPONENT);
  if (!Todo) {
    Error = QStringLiteral("The server's item holds no task.");
    return std::nullopt;
  }
  TIcsTodo Item;
  Item.m_Uid = QString::fromUtf8(icalcomponent_get_uid(Todo));
  if (Item.m_Uid.isEmpty()) {
    Error = QStringLiteral("The server's task has no identifier.");
    return std::nullopt;
  }
  Item.m_Text = Text;
  Item.m_Categories = CategoriesOf(Todo);
  const QDateTime Stamp = TimeOf(Todo, ICAL_DTSTAMP_PROPERTY);
  const QDateTime Modified = TimeOf(Todo, ICAL_LASTMODIFIED_PROPERTY);
  const QDateTime Created = TimeOf(Todo, ICAL_CREATED_PROPERTY);
  TToDoItem& Fields = Item.m_Fields;
  Fields.Description = QString::fromUtf8(icalcomponent_get_summary(Todo));
  Fields.Category = Item.m_Categories.value(0);
  Fields.Show = !IsDone(Todo);
  Fields.Highlight = IsHighlighted(Todo);
  Fields.Created = LocalDay(Created.isValid() ? Created : Stamp).value_or(0);
  Fields.Edited = LocalDay(Modified).value_or(-1);
  Fields.Deadline = LocalDay(TimeOf(Todo, ICAL_DUE_PROPERTY)).value_or(-1);
  Item.m_ChangedAt = Modified.isValid() ? Modified : Stamp;
  Item.m_SortOrder = SortOrderOf(Todo);
  return Item;
}

QByteArray TIcsTodo::NewText(const QString& Uid, const TToDoItem& Fields, const QDateTime& Now) {
  const TComponent Calendar(icalcomponent_vanew(
      ICAL_VCALENDAR_COMPONENT, icalproperty_new_version("2.0"),
      icalproperty_new_prodid("-//Tasklume//Tasklume//EN"),
      icalcomponent_vanew(ICAL_VTODO_COMPONENT, icalproperty_new_uid(Uid.toUtf8()),
                          icalproperty_new_dtstamp(UtcTime(Now)), nullptr),
      nullptr));
  char* Text = icalcomponent_as_ical_string_r(Calendar.get());
  const QByteArray Blank(Text);
  icalmemory_free_buffer(Text);
  QString Error;
  const QByteArray WithCreated = Edited(Blank, {CreatedEdit(Fields.Created, Now)});
  const std::optional<TIcsTodo> Todo = Parse(WithCreated, Error);
  return Todo ? Todo->WithFields(Fields, Now) : WithCreated;
}

QByteArray TIcsTodo::WithFields(const TToDoItem& Wanted, const QDateTime& Now) const {
  QList<TPropertyEdit> Edits;
  if (Wanted.Description != m_Fields.Description)
    Edits.append(SummaryEdit(Wanted.Description));
  if (Wanted.Category != m_Fields.Category)
    Edits.append(CategoriesEdit(Wanted.Category, m_Categories.mid(1)));
  if (Wanted.Created != m_Fields.Created)
    Edits.append(CreatedEdit(Wanted.Created, Now));
  if (std::max(Wanted.Deadline, 0) != std::max(m_Fields.Deadline, 0))
    Edits.append(DeadlineEdit(Wanted.Deadline));
  if (Wanted.Highlight != m_Fields.Highlight)
    Edits.append(HighlightEdit(Wanted.Highlight));
  if (Wanted.Show != m_Fields.Show)
    Edits.append(DoneEdit(!Wanted.Show, Now));
  if (Edits.isEmpty())
    return m_Text;
  Edits.append(StampEdit(Now));
  return Edited(m_Text, Edits);
}

QByteArray TIcsTodo::WithSortOrder(qint64 Order, const QDateTime& Now) const {
  if (m_SortOrder == Order)
    return m_Text;
  return Edited(m_Text, {SortOrderEdit(Order), StampEdit(Now)});
}
