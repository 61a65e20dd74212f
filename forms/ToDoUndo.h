#pragma once

#include <QList>
#include <QUndoCommand>
#include <memory>
#include <vector>

#include "model/Class_ToDoList.h"

class TToDoListModel;

// The Manage window's edits as steps that Undo takes back and Redo makes again. Each works on
// ToDoList through the window's model, by row number: the stack holds only while no one else
// changes the list, so the window clears it on every outside change.

// Fields of items changed in place: the description, the marks, the category, the dates.
class TItemsChange : public QUndoCommand {
public:
  TItemsChange(TToDoListModel* Model, const QString& Text, QList<int> Rows, QList<TToDoItem> Before,
               QList<TToDoItem> After);
  void undo() override { Put(m_Before); }
  void redo() override { Put(m_After); }

private:
  void Put(const QList<TToDoItem>& Values);

  TToDoListModel* m_Model;
  QList<int> m_Rows;
  QList<TToDoItem> m_Before;
  QList<TToDoItem> m_After;
};

// Items going into the list at their rows (an added item) or out of it (deleted ones); while
// out, the step keeps them.
class TRowsChange : public QUndoCommand {
public:
  // Items put in at Rows, in ascending order; the step takes them over.
  TRowsChange(TToDoListModel* Model, const QString& Text, QList<int> Rows,
              const QList<TToDoItem*>& Items);
  // The items of Rows taken out.
  TRowsChange(TToDoListModel* Model, const QString& Text, QList<int> Rows);
  void undo() override { m_Inserting ? TakeOut() : PutIn(); }
  void redo() override { m_Inserting ? PutIn() : TakeOut(); }

private:
  void PutIn();
  void TakeOut();

  TToDoListModel* m_Model;
  QList<int> m_Rows;
  bool m_Inserting;
  std::vector<std::unique_ptr<TToDoItem>> m_Held;
};

// An item exchanged with its neighbour above (Step -1) or below (Step 1).
class TRowMove : public QUndoCommand {
public:
  TRowMove(TToDoListModel* Model, int Row, int Step);
  void undo() override;
  void redo() override;

private:
  TToDoListModel* m_Model;
  int m_Row;
  int m_Step;
};
