#include <QtTest>

#include "platform/ShellWords.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TWordSyntax)

class TestShellWords : public QObject {
  Q_OBJECT
private slots:
  void split_data();
  void split();

private:
  static void AddShellCases();
  static void AddSwayCases();
};

void TestShellWords::split_data() {
  QTest::addColumn<TWordSyntax>("syntax");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<qsizetype>("end");  // -1: the line's length
  QTest::addColumn<bool>("closed");
  AddShellCases();
  AddSwayCases();
}

void TestShellWords::AddShellCases() {
  const auto Row = [](const char* Name, const QString& Line, const QStringList& Words,
                      qsizetype End = -1, bool Closed = true) {
    QTest::addRow("shell: %s", Name) << TWordSyntax::PosixShell << Line << Words << End << Closed;
  };
  Row("empty", QString(), {});
  Row("blanks only", u" \t "_s, {});
  Row("blanks and tabs separate", u"  feh\t--bg-fill   a "_s, {u"feh"_s, u"--bg-fill"_s, u"a"_s});
  Row("single quotes are literal", u"'a\\b \\$x \\\\' 'c\"d $x'"_s,
      {u"a\\b \\$x \\\\"_s, u"c\"d $x"_s});
  Row("a quote inside single quotes", u"'it'\"'\"'s'"_s, {u"it's"_s});
  Row("double quotes escape four characters", u"\"\\$x \\` \\\" \\\\ \\n\""_s,
      {u"$x ` \" \\ \\n"_s});
  Row("a bare backslash takes the next character", u"a\\ b \\'c \\#d"_s,
      {u"a b"_s, u"'c"_s, u"#d"_s});
  Row("a backslash at the end stays", u"a\\"_s, {u"a\\"_s});
  Row("a no-break space is text", u"feh /p/a\u00A0b.png"_s, {u"feh"_s, u"/p/a\u00A0b.png"_s});
  Row("empty words", u"a '' \"\" b"_s, {u"a"_s, QString(), QString(), u"b"_s});
  Row("quoted parts join their word", u"a'b'\"c\"d e"_s, {u"abcd"_s, u"e"_s});
  Row("a comment ends the words", u"feh a # b 'c"_s, {u"feh"_s, u"a"_s}, 6);
  Row("a # inside a word is text", u"a#b '#c'"_s, {u"a#b"_s, u"#c"_s});
  Row("; ends the command", u"feh a; rm b"_s, {u"feh"_s, u"a"_s}, 5);
  Row("& ends the command", u"a&b"_s, {u"a"_s}, 1);
  Row("| ends the command", u"a |b"_s, {u"a"_s}, 2);
  Row("< ends the command", u"a<b"_s, {u"a"_s}, 1);
  Row("> ends the command", u"a>b"_s, {u"a"_s}, 1);
  Row("quoted separators are text", u"'a;b' \"c|d\" e\\&f"_s, {u"a;b"_s, u"c|d"_s, u"e&f"_s});
  Row("an open single quote", u"feh 'a b"_s, {u"feh"_s, u"a b"_s}, -1, false);
  Row("an open double quote", u"feh \"a\\\" b"_s, {u"feh"_s, u"a\" b"_s}, -1, false);
}

void TestShellWords::AddSwayCases() {
  const auto Row = [](const char* Name, const QString& Line, const QStringList& Words,
                      qsizetype End = -1, bool Closed = true) {
    QTest::addRow("sway: %s", Name) << TWordSyntax::SwayConfig << Line << Words << End << Closed;
  };
  Row("empty", QString(), {});
  Row("blanks and tabs separate", u"\toutput  * bg /a.png fill "_s,
      {u"output"_s, u"*"_s, u"bg"_s, u"/a.png"_s, u"fill"_s});
  Row("either quote groups", u"\"a b\" 'c d'"_s, {u"a b"_s, u"c d"_s});
  Row("the other quote inside quotes is text", u"\"it's\" 'say \"x\"'"_s,
      {u"it's"_s, u"say \"x\""_s});
  Row("a backslash escapes inside quotes", u"\"a\\\"b\" 'c\\'d' \"e\\\\f\""_s,
      {u"a\"b"_s, u"c'd"_s, u"e\\f"_s});
  Row("a bare backslash takes the next character", u"a\\ b \\\"c"_s, {u"a b"_s, u"\"c"_s});
  Row("quoted parts join their word", u"a\"b c\"d"_s, {u"ab cd"_s});
  Row("a no-break space is text", u"bg /a\u00A0b.png"_s, {u"bg"_s, u"/a\u00A0b.png"_s});
  Row("empty words", u"bg \"\" ''"_s, {u"bg"_s, QString(), QString()});
  Row("a comment line", u"  # output * bg /a.png fill"_s, {}, 2);
  Row("a later # is text", u"output * bg #123456 solid_color"_s,
      {u"output"_s, u"*"_s, u"bg"_s, u"#123456"_s, u"solid_color"_s});
  Row("shell separators are text", u"exec a;b|c"_s, {u"exec"_s, u"a;b|c"_s});
  Row("an open quote takes the rest", u"bg \"/a b"_s, {u"bg"_s, u"/a b"_s}, -1, false);
}

void TestShellWords::split() {
  QFETCH(TWordSyntax, syntax);
  QFETCH(QString, line);
  QFETCH(qsizetype, end);
  const TLineWords Read = SplitWords(line, syntax);
  QTEST(Read.Words, "words");
  QCOMPARE(Read.End, end < 0 ? line.size() : end);
  QTEST(Read.Closed, "closed");
}

QTEST_GUILESS_MAIN(TestShellWords)
#include "tst_shell_words.moc"
