#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

#include "platform/CommandAnswer.h"

// The commands on the list that the command line, later starts and the session bus offer. Each
// works on Settings and ToDoList as the Manage window does; items are numbered from 1 in list
// order, as "list" prints them, or by their ids, which the list file keeps.
struct TListCommand {
  enum class TKind { Add, List, Done, Undone, Remove, Show, RestoreWallpaper };
  TKind Kind = TKind::List;
  QString Text;                     // add: the item's description
  std::optional<QString> Category;  // add: the item's; list: the only one shown
  qint32 Deadline = -1;             // add: a day number, or -1
  bool Highlight = false;           // add
  int Number = 0;                   // done, undone, remove: the item's number, or
  QString Id;                       // its id, or a unique start of it
  bool Json = false;                // answer in JSON rather than in lines for people
};

// What applying a command did; whoever follows the list and the settings hears of its changes
// from them.
struct TListCommandResult {
  TCommandAnswer Answer;
};

// Whether Word names one of the commands.
bool IsListCommandName(const QString& Word);
// The command that Arguments give (its name first); a usage error or the asked-for help comes
// back as the answer instead. Dates count from Today.
std::variant<TListCommand, TCommandAnswer> ParseListCommand(const QStringList& Arguments,
                                                            qint32 Today);
// A deadline as the user writes it: an ISO date, "today", "tomorrow" or "+N" days from Today.
std::optional<qint32> ParseDeadline(const QString& Text, qint32 Today);
// Whether the command changes the list or the settings.
bool ChangesData(const TListCommand& Command);

// Takes a piece of a long answer, in UTF-8, as it is made.
using TListTextWriter = std::function<void(QByteArrayView Utf8)>;

// When the settings are saved after a command added a category: the running program keeps them
// in memory and saves them as it ends; a command that works on the files alone saves them before
// the list, so that a failure leaves neither file changed.
enum class TSettingsSave { AtProgramEnd, BeforeTheList };

// Applies a command to Settings and ToDoList and saves the list file, as Apply does; "show" and
// "restore-wallpaper" are left to the caller, which has the windows and the desktop. A command
// whose save fails changes nothing and answers with the failure alone.
TListCommandResult ApplyListCommand(const TListCommand& Command,
                                    TSettingsSave SettingsSave = TSettingsSave::AtProgramEnd);

// "list" of the list file at Path, as Load reads it, for when no instance holds the list: the
// answer goes to Write piece by piece as the file is read. A file that cannot be read is
// refused, with what was written of it left unfinished.
TCommandAnswer ListFileItems(const TListCommand& Command, const QString& Path,
                             const TListTextWriter& Write);
