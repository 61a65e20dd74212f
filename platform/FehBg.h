#pragma once

#include <QByteArray>
#include <QStringList>

#include "platform/DesktopBackend.h"

// The feh command line kept in ~/.fehbg, read as data and never run.
struct TFehBg {
  quint8 Style = wsStretch;
  QStringList Files;         // one per monitor, in head order
  QString ImageBg;           // the --image-bg colour; empty when not given
  bool WholeScreen = false;  // --no-xinerama: the heads taken as one screen
};

// The first feh command with a --bg-* mode in Script; no files when there is none.
TFehBg ParseFehBg(const QString& Script);
// The script feh itself would write for FehBg.
QByteArray FehBgScript(const TFehBg& FehBg);
// Script with File as the first monitor's picture of its feh command, written as feh writes that
// line; every other line, option and picture stays. Without a feh command, feh's line is added.
// WholeRoot: File is a picture of the whole root over several heads, drawn 1:1, so the line gets
// --no-xinerama; in the user's mode feh then lays it over the root unscaled, as it is the
// root's size, where per head it would scale it onto each.
QByteArray FehBgWithPicture(const QString& Script, const QString& File, bool WholeRoot = false);
// Script as it goes back to the user: File, the user's own picture, in place of ours on the feh
// line, which loses the --no-xinerama our picture of the whole root needed; with no File (a plain
// colour), the feh line goes. Empty where nothing but the interpreter line would be left.
QByteArray FehBgGivenBack(const QString& Script, const QString& File);
