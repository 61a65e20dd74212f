#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "model/Class_Settings.h"
#include "model/Class_ToDoList.h"

class QImage;

// Process-wide state of the main program, all used on the user-interface thread only.
extern QString AppDir;   // folder of the executable, with a trailing '/'
extern QString UserDir;  // the user's data folder, with a trailing '/'
extern qint32 LastDay;   // the program's "today" as a day number
extern std::unique_ptr<TSettings> Settings;
extern std::unique_ptr<TToDoList> ToDoList;

// Start-up paths and today (StartUp.cpp).
double CurrentDate();
QString UserFolderName();
QString UserDirFor(const QString& ApplicationDir);  // beside the program, else the XDG data home
void StartUp();

// Text and dates (Text.cpp, FormatDay.cpp).
QString CategoryFromCaption(const QString& Caption);
QString TrimText(const QString& Text);
QString FormatDay(qint32 Day);
QString FormatDayWith(qint32 Day, const QString& Pattern);

// The desktop picture (ListRenderer.cpp, Composer.cpp).
QString ListTitle();
bool IsItemListed(int Index);
void ExtraInfoLines(int Index, QStringList& Lines);
int MeasureListHeight(const TFont& TitleFont, const TFont& ItemFont, const TFont& ExtraFont,
                      int BorderWidth, int ItemSpace, int LineSpace, bool DisplayExtraInfo);
void RenderList(QImage& Bitmap);
int BlendChannel(int ListValue, int BackgroundValue, int Alpha);
void BlendList(const QImage& List, QImage& Target);
void CenterPicture(const QImage& Source, QImage& Target);
void TilePicture(const QImage& Source, QImage& Target);
void StretchPicture(const QImage& Source, QImage& Target);
void ComposeDesktop();
