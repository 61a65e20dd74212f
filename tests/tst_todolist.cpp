#include <QtTest>
class TestToDoList : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestToDoList)
#include "tst_todolist.moc"
