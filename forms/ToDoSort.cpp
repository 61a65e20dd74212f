#include "forms/ToDoSort.h"

#include <QByteArray>
#include <algorithm>
#include <limits>
#include <numeric>

#include "common/Globals.h"

namespace {

// A tournament over positions: every inner node holds the position that wins its subtree, the
// smallest key for ascending order (the leftmost of equal keys), the largest for descending (the
// rightmost). Positions already placed hold a key that never wins.
class TTournament {
public:
  TTournament(QList<qint64> Keys, bool Ascending)
      : m_Keys(std::move(Keys)), m_Ascending(Ascending) {
    const int Count = int(m_Keys.size());
    while (m_Leaves < Count)
      m_Leaves *= 2;
    m_Keys.resize(m_Leaves, Loser());
    m_Nodes.resize(2 * m_Leaves);
    for (int Position = 0; Position < m_Leaves; ++Position)
      m_Nodes[m_Leaves + Position] = Position;
    for (int Node = m_Leaves - 1; Node >= 1; --Node)
      m_Nodes[Node] = Winner(m_Nodes[2 * Node], m_Nodes[2 * Node + 1]);
  }

  int Champion() const { return m_Nodes[1]; }

  void Exchange(int Position1, int Position2) {
    std::swap(m_Keys[Position1], m_Keys[Position2]);
    Replay(Position1);
    Replay(Position2);
  }

  void Retire(int Position) {
    m_Keys[Position] = Loser();
    Replay(Position);
  }

private:
  // Keys are 32-bit values widened, so the loser lies outside every real key.
  qint64 Loser() const {
    return m_Ascending ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
  }

  // Left lies before Right, so ties go left ascending and right descending.
  int Winner(int Left, int Right) const {
    if (m_Ascending)
      return m_Keys[Right] < m_Keys[Left] ? Right : Left;
    return m_Keys[Left] > m_Keys[Right] ? Left : Right;
  }

  void Replay(int Position) {
    for (int Node = (m_Leaves + Position) / 2; Node >= 1; Node /= 2)
      m_Nodes[Node] = Winner(m_Nodes[2 * Node], m_Nodes[2 * Node + 1]);
  }

  QList<qint64> m_Keys;
  bool m_Ascending;
  int m_Leaves = 1;
  QList<int> m_Nodes;
};

// Descriptions and categories compare by their bytes as unsigned values, so each text turns into
// its rank among all texts of the column and the sort compares integers only.
QList<qint64> TextRanks(const QList<QByteArray>& Texts) {
  QList<int> Order(Texts.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&Texts](int A, int B) { return Texts[A] < Texts[B]; });
  QList<qint64> Ranks(Texts.size());
  qint64 Rank = 0;
  for (qsizetype I = 0; I < Order.size(); ++I) {
    if (I > 0 && Texts[Order[I - 1]] < Texts[Order[I]])
      ++Rank;
    Ranks[Order[I]] = Rank;
  }
  return Ranks;
}

qint64 NumberKey(const TToDoItem& Item, TToDoColumn Column) {
  switch (Column) {
    case ClmCreated:
      return Item.Created;
    case ClmEdited:
      return Item.Edited;
    case ClmDeadline:
      return Item.Deadline;
    case ClmDaysLeft:
      return Item.Deadline < 0 ? 0 : qint64(Item.Deadline) - LastDay;
    default:
      return Item.Highlight ? 1 : 0;
  }
}

}  // namespace

QList<std::pair<int, int>> SelectionSortExchanges(QList<qint64> Keys, bool Ascending) {
  const int Count = int(Keys.size());
  QList<std::pair<int, int>> Exchanges;
  TTournament Tournament(std::move(Keys), Ascending);
  for (int Position = 0; Position + 1 < Count; ++Position) {
    const int Pick = Tournament.Champion();
    if (Pick != Position) {
      Exchanges.append({Position, Pick});
      Tournament.Exchange(Position, Pick);
    }
    Tournament.Retire(Position);
  }
  return Exchanges;
}

QList<qint64> SortKeys(const TToDoList& List, TToDoColumn Column) {
  const int Count = List.Count();
  if (Column == ClmDescription || Column == ClmCategory) {
    QList<QByteArray> Texts;
    Texts.reserve(Count);
    for (int Index = 0; Index < Count; ++Index) {
      const TToDoItem* Item = List.Item(Index);
      Texts.append((Column == ClmDescription ? Item->Description : Item->Category).toUtf8());
    }
    return TextRanks(Texts);
  }
  QList<qint64> Keys(Count);
  for (int Index = 0; Index < Count; ++Index)
    Keys[Index] = NumberKey(*List.Item(Index), Column);
  return Keys;
}

QList<int> SortToDoList(TToDoList& List, TToDoColumn Column, bool Ascending) {
  QList<int> Origins(List.Count());
  std::iota(Origins.begin(), Origins.end(), 0);
  for (const auto& [Position, Pick] : SelectionSortExchanges(SortKeys(List, Column), Ascending)) {
    List.Exchange(Position, Pick);
    std::swap(Origins[Position], Origins[Pick]);
  }
  return Origins;
}
