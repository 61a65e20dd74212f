#pragma once

#include <QObject>

#include "model/AtomicFile.h"

class QTimer;
class TFileWatch;

// Takes over list.cfg and pref.cfg when another program changed them on disk (a sync tool, an
// editor, the command line while no instance ran); whoever follows the list and the settings
// hears of it from them. The program's own saves are told apart by the file they left, so they
// are not read back. Work the user has not applied is never dropped unasked.
class TDataReload : public QObject {
  Q_OBJECT
public:
  // Watches the files of Settings and ToDoList, which live in one folder.
  explicit TDataReload(QObject* Parent);

  // Looks at both files now and takes over what changed.
  void Check();

private:
  void TakeOutsideChanges();
  void TakeList();
  void TakeSettings();

  TFileWatch* m_Watch;
  // Held back while the items are in use by an editor.
  QTimer* m_Retry;
  bool m_Taking = false;
  // The versions the user chose not to take; they are not asked about again.
  TFileStamp m_DeclinedList;
  TFileStamp m_DeclinedSettings;
};

// Tells the user that the list file holds more items than were loaded, without waiting.
void TellListWasCut();
