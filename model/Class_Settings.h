#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/AtomicFile.h"

// $00BBGGRR for a plain colour, or a system colour value (see Class_Settings.cpp).
using TColor = qint32;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;  // an or of TFontStyle
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A font as the settings file stores it. A negative Height is the character height in pixels.
struct TFont {
  QString Name;
  int Height = 0;
  TColor Color = 0;
  TFontStyles Style = 0;
  int Charset = 0;
  TFontPitch Pitch = fpDefault;
  bool operator==(const TFont&) const = default;
};

// Plain colours and the system colours the settings file knows by name.
namespace TColors {
constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clWhite = 0xFFFFFF;
// System colours: the high byte set, the low byte the index of the system colour.
constexpr TColor SystemColorBase = qint32(0xFF000000);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
}  // namespace TColors

// The category view that lists the items of every category.
inline const QString AllCategories = QStringLiteral(" ");

// Every user preference, stored in "pref.cfg" as the text form of a streamed object.
class TSettings : public QObject {
  Q_OBJECT
public:
  explicit TSettings(const QString& FileName);
  static inline const QString DefaultDateFormat = QStringLiteral("mm/dd/yy");

  QString FileName() const;
  void Load();  // never throws: what cannot be read keeps its value
  // Throws std::runtime_error when the file cannot be written. Another program's version of
  // the file, written since Load or Save last read or wrote it here, is never written over: it
  // is read in, each property this run changed keeps this run's value, the others take the
  // file's, and that is saved.
  void Save();
  // Whether another program replaced or changed the file since Load or Save last read or wrote
  // it here; a file that has gone, or any before the first Load or Save, counts as no change.
  bool FileChangedOnDisk() const;
  // Reads the file anew after another program changed it, keeping this run's own choices: a
  // property takes the file's value only where the file no longer holds what Load or Save last
  // read or wrote there.
  void Reload();

  // The file's text without the file, for Load and Save, the tests and the fuzzer.
  // LoadFromText returns true when the text was of the form and every property was applied.
  bool LoadFromText(QByteArrayView Text);
  QByteArray SaveToText() const;

  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { Assign(FBorderColor, Value, "BorderColor"); }
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value) { Assign(FBkColor, Value, "BkColor"); }
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value) { Assign(FHighlightColor, Value, "HighlightColor"); }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value) { Assign(FBorderWidth, Value, "BorderWidth"); }
  int ListWidth() const { return FListWidth; }
  void SetListWidth(int Value) { Assign(FListWidth, Value, "ListWidth"); }
  int ItemSpace() const { return FItemSpace; }
  void SetItemSpace(int Value) { Assign(FItemSpace, Value, "ItemSpace"); }
  int LineSpace() const { return FLineSpace; }
  void SetLineSpace(int Value) { Assign(FLineSpace, Value, "LineSpace"); }
  int Transparency() const { return FTransparency; }
  void SetTransparency(int Value) { Assign(FTransparency, Value, "Transparency"); }
  bool DisplayExtraInfo() const { return FDisplayExtraInfo; }
  void SetDisplayExtraInfo(bool Value) { Assign(FDisplayExtraInfo, Value, "DisplayExtraInfo"); }
  const TFont& TitleFont() const { return FTitleFont; }
  void SetTitleFont(const TFont& Value) { Assign(FTitleFont, Value, "TitleFont"); }
  const TFont& ItemFont() const { return FItemFont; }
  void SetItemFont(const TFont& Value) { Assign(FItemFont, Value, "ItemFont"); }
  const TFont& ExtraFont() const { return FExtraFont; }
  void SetExtraFont(const TFont& Value) { Assign(FExtraFont, Value, "ExtraFont"); }
  double X() const { return FX; }
  void SetX(double Value) { Assign(FX, Value, "X"); }
  double Y() const { return FY; }
  void SetY(double Value) { Assign(FY, Value, "Y"); }
  const QString& CurCategory() const { return FCurCategory; }
  void SetCurCategory(const QString& Value) { Assign(FCurCategory, Value, "CurCategory"); }
  const QStringList& Categories() const { return FCategories; }
  void SetCategories(const QStringList& Value) { Assign(FCategories, Value, "Categories"); }
  bool AutoRun() const { return FAutoRun; }
  void SetAutoRun(bool Value) { Assign(FAutoRun, Value, "AutoRun"); }
  bool AutoHighlight() const { return FAutoHighlight; }
  void SetAutoHighlight(bool Value) { Assign(FAutoHighlight, Value, "AutoHighlight"); }
  bool DisplayList() const { return FDisplayList; }
  void SetDisplayList(bool Value) { Assign(FDisplayList, Value, "DisplayList"); }
  int DueDays() const { return FDueDays; }
  void SetDueDays(int Value) { Assign(FDueDays, Value, "DueDays"); }
  bool AddToFront() const { return FAddToFront; }
  void SetAddToFront(bool Value) { Assign(FAddToFront, Value, "AddToFront"); }
  const QString& DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString& Value) { Assign(FDateFormat, Value, "DateFormat"); }
  const QStringList& ClmWidths() const { return FClmWidths; }
  void SetClmWidths(const QStringList& Value) { Assign(FClmWidths, Value, "ClmWidths"); }
  int TipIndex() const { return FTipIndex; }
  void SetTipIndex(int Value) { Assign(FTipIndex, Value, "TipIndex"); }
  const QString& WindowsBk() const { return FWindowsBk; }
  void SetWindowsBk(const QString& Value) { Assign(FWindowsBk, Value, "WindowsBk"); }
  const QString& ActiveBk() const { return FActiveBk; }
  void SetActiveBk(const QString& Value) { Assign(FActiveBk, Value, "ActiveBk"); }

signals:
  // A property took a new value, whoever set it; Name is its getter's ("ItemFont", "Categories").
  void PropertyChanged(const QString& Name);

private:
  template <typename T>
  void Assign(T& Field, const T& Value, const char* Name) {
    if (Field == Value)
      return;
    Field = Value;
    emit PropertyChanged(QLatin1String(Name));
  }
  // Reload, and with OwnChangesWin what Save takes in: a property changed on both sides keeps
  // this run's value.
  void TakeFileChanges(bool OwnChangesWin);

  QString m_FileName;
  std::optional<TFileStamp> m_StoredStamp;  // the file as Load or Save last read or wrote it
  QByteArray m_StoredText;                  // and its text
  QString m_ReadError;  // why Load could not read the file, which is then never saved over
  TColor FBorderColor = 16720418;
  TColor FBkColor = 16768991;
  TColor FHighlightColor = 33023;
  int FBorderWidth = 1;
  int FListWidth = 270;
  int FItemSpace = 8;
  int FLineSpace = 3;
  int FTransparency = 85;
  bool FDisplayExtraInfo = true;
  TFont FTitleFont{QStringLiteral("Verdana"), -13, TColors::clWhite, fsBold, 0, fpDefault};
  TFont FItemFont{QStringLiteral("Verdana"), -12, TColors::clBlack, fsBold, 0, fpDefault};
  TFont FExtraFont{QStringLiteral("Verdana"), -11, TColors::clGray, 0, 0, fpDefault};
  double FX = 0.630597;
  double FY = 0.074627;
  QString FCurCategory = AllCategories;
  QStringList FCategories;
  bool FAutoRun = true;
  bool FAutoHighlight = true;
  bool FDisplayList = true;
  int FDueDays = 3;
  bool FAddToFront = false;
  QString FDateFormat = DefaultDateFormat;
  QStringList FClmWidths;
  int FTipIndex = 999;
  QString FWindowsBk;
  QString FActiveBk;
};
