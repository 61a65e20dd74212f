#include "model/Class_Settings.h"

#include "model/AtomicFile.h"
#include "model/FileReading.h"
#include "model/SettingsTextForm.h"

#include <QFileInfo>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Far above any real settings file; bounds what a damaged or hostile file costs to read.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// One line name of the settings file: how it is written from TSettings and applied to it.
struct TProperty {
  QString Name;
  std::function<void(const TSettings&, TTextFormWriter&)> Write;
  std::function<bool(TSettings&, const TTextValue&)> Apply;
  std::function<bool(const TSettings&, const TSettings&)> Same;
  std::function<void(TSettings&, const TSettings&)> Copy;
};

template <typename T, typename TGetter, typename TArgument>
TProperty Property(const char* Name, const TTextKind<T>& Kind, TGetter Get,
                   void (TSettings::*Set)(TArgument)) {
  const QString PropertyName = QLatin1String(Name);
  return {PropertyName,
          [=](const TSettings& Settings, TTextFormWriter& Writer) {
            Kind.Write(Writer, PropertyName, (Settings.*Get)());
          },
          [=](TSettings& Settings, const TTextValue& Value) {
            T Result{};
            if (!Kind.Read(Value, Result))
              return false;
            (Settings.*Set)(Result);
            return true;
          },
          [=](const TSettings& A, const TSettings& B) { return (A.*Get)() == (B.*Get)(); },
          [=](TSettings& To, const TSettings& From) { (To.*Set)((From.*Get)()); }};
}

using TFontGetter = const TFont& (TSettings::*)() const;
using TFontSetter = void (TSettings::*)(const TFont&);

// A font's sub-property goes through the font's own setter, as the whole font.
template <typename T>
TProperty FontProperty(const char* FontName, const char* SubName, const TTextKind<T>& Kind,
                       T TFont::*Field, TFontGetter Get, TFontSetter Set) {
  const QString PropertyName = QLatin1String(FontName) + u'.' + QLatin1String(SubName);
  return {PropertyName,
          [=](const TSettings& Settings, TTextFormWriter& Writer) {
            Kind.Write(Writer, PropertyName, (Settings.*Get)().*Field);
          },
          [=](TSettings& Settings, const TTextValue& Value) {
            TFont Font = (Settings.*Get)();
            if (!Kind.Read(Value, Font.*Field))
              return false;
            (Settings.*Set)(Font);
            return true;
          },
          [=](const TSettings& A, const TSettings& B) {
            return (A.*Get)().*Field == (B.*Get)().*Field;
          },
          [=](TSettings& To, const TSettings& From) {
            TFont Font = (To.*Get)();
            Font.*Field = (From.*Get)().*Field;
            (To.*Set)(Font);
          }};
}

void AppendFont(std::vector<TProperty>& Table, const char* Name, TFontGetter Get, TFontSetter Set) {
  Table.push_back(FontProperty(Name, "Charset", CharsetKind, &TFont::Charset, Get, Set));
  Table.push_back(FontProperty(Name, "Color", ColorKind, &TFont::Color, Get, Set));
  Table.push_back(FontProperty(Name, "Height", IntegerKind, &TFont::Height, Get, Set));
  Table.push_back(FontProperty(Name, "Name", StringKind, &TFont::Name, Get, Set));
  Table.push_back(FontProperty(Name, "Pitch", FontPitchKind, &TFont::Pitch, Get, Set));
  Table.push_back(FontProperty(Name, "Style", FontStyleKind, &TFont::Style, Get, Set));
}

// The stored properties in file order.
const std::vector<TProperty>& Properties() {
  static const std::vector<TProperty> Table = [] {
    using S = TSettings;
    std::vector<TProperty> T;
    T.push_back(Property("BorderColor", ColorKind, &S::BorderColor, &S::SetBorderColor));
    T.push_back(Property("BkColor", ColorKind, &S::BkColor, &S::SetBkColor));
    T.push_back(Property("HighlightColor", ColorKind, &S::HighlightColor, &S::SetHighlightColor));
    T.push_back(Property("BorderWidth", IntegerKind, &S::BorderWidth, &S::SetBorderWidth));
    T.push_back(Property("ListWidth", IntegerKind, &S::ListWidth, &S::SetListWidth));
    T.push_back(Property("ItemSpace", IntegerKind, &S::ItemSpace, &S::SetItemSpace));
    T.push_back(Property("LineSpace", IntegerKind, &S::LineSpace, &S::SetLineSpace));
    T.push_back(Property("Transparency", IntegerKind, &S::Transparency, &S::SetTransparency));
    T.push_back(
        Property("DisplayExtraInfo", BooleanKind, &S::DisplayExtraInfo, &S::SetDisplayExtraInfo));
    AppendFont(T, "TitleFont", &S::TitleFont, &S::SetTitleFont);
    AppendFont(T, "ItemFont", &S::ItemFont, &S::SetItemFont);
    AppendFont(T, "ExtraFont", &S::ExtraFont, &S::SetExtraFont);
    T.push_back(Property("X", RealKind, &S::X, &S::SetX));
    T.push_back(Property("Y", RealKind, &S::Y, &S::SetY));
    T.push_back(Property("CurCategory", StringKind, &S::CurCategory, &S::SetCurCategory));
    T.push_back(Property("Categories.Strings", StringListKind, &S::Categories, &S::SetCategories));
    T.push_back(Property("AutoRun", BooleanKind, &S::AutoRun, &S::SetAutoRun));
    T.push_back(Property("AutoHighlight", BooleanKind, &S::AutoHighlight, &S::SetAutoHighlight));
    T.push_back(Property("DisplayList", BooleanKind, &S::DisplayList, &S::SetDisplayList));
    T.push_back(Property("DueDays", IntegerKind, &S::DueDays, &S::SetDueDays));
    T.push_back(Property("AddToFront", BooleanKind, &S::AddToFront, &S::SetAddToFront));
    T.push_back(Property("DateFormat", StringKind, &S::DateFormat, &S::SetDateFormat));
    T.push_back(Property("ClmWidths.Strings", StringListKind, &S::ClmWidths, &S::SetClmWidths));
    T.push_back(Property("TipIndex", IntegerKind, &S::TipIndex, &S::SetTipIndex));
    T.push_back(Property("WindowsBk", StringKind, &S::WindowsBk, &S::SetWindowsBk));
    T.push_back(Property("ActiveBk", StringKind, &S::ActiveBk, &S::SetActiveBk));
    return T;
  }();
  return Table;
}

// A writer that rewrites the file faster than it can be read and written is not chased for ever.
constexpr int MaxSaveAttempts = 20;

// Property names compare without regard to letter case, as the platform's reader did.
const TProperty* FindProperty(const QString& Name) {
  for (const TProperty& Property : Properties())
    if (Property.Name.compare(Name, Qt::CaseInsensitive) == 0)
      return &Property;
  return nullptr;
}

}  // namespace

TSettings::TSettings(const QString& FileName) : m_FileName(FileName) {}

QString TSettings::FileName() const { return m_FileName; }

void TSettings::Load() {
  // Taken first: a change while reading then shows as one still to take.
  m_StoredStamp = FileStampOf(m_FileName);
  m_ReadError.clear();
  try {
    QByteArray Text;
    if (ReadSmallFile(m_FileName, MaxFileSize, Text, &m_ReadError) == TSmallFileRead::Read) {
      LoadFromText(Text);
      m_StoredText = Text;
    }
  } catch (const std::exception&) {
    // Only running out of memory gets here; the settings keep what was applied.
  }
}

void TSettings::Reload() { TakeFileChanges(false); }

void TSettings::TakeFileChanges(bool OwnChangesWin) {
  TSettings Stored(m_FileName);
  Stored.LoadFromText(m_StoredText);
  // Anew from the defaults: a property the file no longer holds is not kept from before.
  TSettings Read(m_FileName);
  Read.Load();
  for (const TProperty& Property : Properties()) {
    if (Property.Same(Read, Stored) || (OwnChangesWin && !Property.Same(*this, Stored)))
      Property.Copy(Read, *this);
  }
  // Property by property, so that each one that changes is announced.
  for (const TProperty& Property : Properties())
    Property.Copy(*this, Read);
  m_StoredStamp = Read.m_StoredStamp;
  m_StoredText = Read.m_StoredText;
  m_ReadError = Read.m_ReadError;
}

bool TSettings::LoadFromText(QByteArrayView Text) {
  return ReadTextForm(DecodeText(Text), [this](const QString& Name, const TTextValue& Value) {
    const TProperty* Property = FindProperty(Name);
    return Property && Property->Apply(*this, Value);
  });
}

QByteArray TSettings::SaveToText() const {
  TTextFormWriter Writer(QLatin1String("TSettings"));
  for (const TProperty& Property : Properties())
    Property.Write(*this, Writer);
  return Writer.Finish();
}

bool TSettings::FileChangedOnDisk() const {
  const TFileStamp Now = FileStampOf(m_FileName);
  return m_StoredStamp && Now.Exists && Now != *m_StoredStamp;
}

// The new text replaces the file in one step, so a failed or killed save leaves the old file.
void TSettings::Save() {
  if (!m_ReadError.isEmpty())
    throw std::runtime_error(QStringLiteral("The settings were not saved: %1 could not be read "
                                            "(%2), and saving would lose them.")
                                 .arg(QFileInfo(m_FileName).absoluteFilePath(), m_ReadError)
                                 .toStdString());
  const QString Path = QFileInfo(m_FileName).absoluteFilePath();
  for (int Attempt = 1;; ++Attempt) {
    QString ErrorText;
    TFileStamp Written;
    const QByteArray Text = SaveToText();
    switch (WriteFileUnlessChanged(m_FileName, Text, m_StoredStamp, ErrorText, &Written)) {
      case TReplaceOutcome::Replaced:
        m_StoredStamp = Written;
        m_StoredText = Text;
        return;
      case TReplaceOutcome::Failed:
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(Path, ErrorText).toStdString());
      case TReplaceOutcome::ChangedOnDisk:
        // Another program's version is taken in first and this run's changes made on it.
        if (Attempt == MaxSaveAttempts)
          throw TFileChangedOnDisk(Path);
        TakeFileChanges(true);
        break;
    }
  }
}
