#pragma once

#include "model/Class_Settings.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// The text form of a streamed object, as the settings file holds it: a writer that lays out the
// property lines, a tolerant reader that hands them back, and the value kinds between the two.

// One property value as the reader found it, before it is known which property it is for.
struct TTextValue {
  enum TKind { vkInteger, vkReal, vkString, vkIdentifier, vkSet, vkStringList, vkOtherList };
  TKind Kind = vkInteger;
  qint64 Integer = 0;
  double Real = 0;
  QString Text;         // a string, or an identifier
  QStringList Strings;  // the members of a set, or the items of a list of strings
};

// Writes "object ClassName", one line per property, then "end", with CRLF line ends.
class TTextFormWriter {
public:
  explicit TTextFormWriter(QLatin1String ClassName);

  void WriteValue(const QString& Name, const QString& ValueText);
  void WriteString(const QString& Name, QStringView Value);
  void WriteStrings(const QString& Name, const QStringList& Lines);
  QByteArray Finish();

private:
  void StartProperty(const QString& Name);
  void NewLine(int Level);
  void AppendString(QStringView Value, int Level);

  QString m_Text;
};

// Called for each property in file order; returns false when the value cannot be applied.
using TTextPropertyHandler = std::function<bool(const QString& Name, const TTextValue& Value)>;

// Reads Text ("object", a class name, properties, "end"). When Text is not of that form, Apply is
// never called. Otherwise each property goes to Apply until Apply refuses one. Returns true only
// when the text was of the form and every property was applied.
bool ReadTextForm(QStringView Text, const TTextPropertyHandler& Apply);

// How one kind of property value is written, with the omissions of the file, and read back.
template <typename T>
struct TTextKind {
  void (*Write)(TTextFormWriter& Writer, const QString& Name, const T& Value);
  bool (*Read)(const TTextValue& Value, T& Result);
};

extern const TTextKind<qint32> IntegerKind;
extern const TTextKind<TColor> ColorKind;
extern const TTextKind<int> CharsetKind;
extern const TTextKind<bool> BooleanKind;
extern const TTextKind<double> RealKind;
extern const TTextKind<QString> StringKind;
extern const TTextKind<QStringList> StringListKind;
extern const TTextKind<TFontStyles> FontStyleKind;
extern const TTextKind<TFontPitch> FontPitchKind;
