#include "forms/ToDoUndo.h"

#include <algorithm>

#include "common/Globals.h"
#include "forms/ToDoListModel.h"

TItemsChange::TItemsChange(TToDoListModel* Model, const QString& Text, QList<int> Rows,
                           QList<TToDoItem> Before, QList<TToDoItem> After)
    : QUndoCommand(Text),
      m_Model(Model),
      m_Rows(std::move(Rows)),
      m_Before(std::move(Before)),
      m_After(std::move(After)) {}

void TItemsChange::Put(const QList<TToDoItem>& Values) {
  for (qsizetype At = 0; At < m_Rows.size(); ++At) {
    *ToDoList->Item(m_Rows.at(At)) = Values.at(At);
    m_Model->RowsChanged(m_Rows.at(At), m_Rows.at(At));
  }
}

TRowsChange::TRowsChange(TToDoListModel* Model, const QString& Text, QList<int> Rows,
                         const QList<TToDoItem*>& Items)
    : QUndoCommand(Text), m_Model(Model), m_Rows(std::move(Rows)), m_Inserting(true) {
  for (TToDoItem* Item : Items)
    m_Held.emplace_back(Item);
}

TRowsChange::TRowsChange(TToDoListModel* Model, const QString& Text, QList<int> Rows)
    : QUndoCommand(Text), m_Model(Model), m_Rows(std::move(Rows)), m_Inserting(false) {
  std::sort(m_Rows.begin(), m_Rows.end());
  m_Rows.erase(std::unique(m_Rows.begin(), m_Rows.end()), m_Rows.end());
}

void TRowsChange::PutIn() {
  // In ascending order every item lands on its own row again; a run of rows goes in at once.
  for (qsizetype First = 0; First < m_Rows.size();) {
    QList<TToDoItem*> Run{m_Held.at(First).release()};
    qsizetype Next = First + 1;
    for (; Next < m_Rows.size() && m_Rows.at(Next) == m_Rows.at(Next - 1) + 1; ++Next)
      Run.append(m_Held.at(Next).release());
    m_Model->InsertItems(m_Rows.at(First), Run);
    First = Next;
  }
  m_Held.clear();
}

void TRowsChange::TakeOut() {
  for (TToDoItem* Item : m_Model->TakeRows(m_Rows))
    m_Held.emplace_back(Item);
}

TRowMove::TRowMove(TToDoListModel* Model, int Row, int Step)
    : QUndoCommand(QStringLiteral("Move")), m_Model(Model), m_Row(Row), m_Step(Step) {}

void TRowMove::undo() { m_Model->MoveRow(m_Row + m_Step, -m_Step); }

void TRowMove::redo() { m_Model->MoveRow(m_Row, m_Step); }
