#pragma once

#include <QStringList>

// The word syntaxes of the files we read as data and never run. In both, ASCII blanks separate
// words and nothing is expanded.
enum class TWordSyntax : quint8 {
  // A POSIX shell command line, as ~/.fehbg holds it: '…' is literal, inside "…" a backslash
  // escapes only $ ` " and itself, a bare backslash takes the next character, a # that begins a
  // word begins a comment, and an unquoted ; & | < > ends the command.
  PosixShell,
  // A line of sway's configuration: blanks separate, " or ' group, a backslash takes the next
  // character inside quotes too, and a # before the first word makes the line a comment (later
  // it is text, as in a colour #rrggbb).
  SwayConfig,
};

// The words of one line, up to where they end.
struct TLineWords {
  QStringList Words;
  // Where the words ended: the line's length, or where a comment or the next command begins.
  qsizetype End = 0;
  // False where a quote stays open to the line's end; its word then takes the rest of the line.
  bool Closed = true;
};

TLineWords SplitWords(QStringView Line, TWordSyntax Syntax);
