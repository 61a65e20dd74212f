#pragma once

#include <QtGlobal>
#include <optional>

#include "model/Class_Settings.h"

class QImage;
struct xcb_connection_t;

// The root-pixmap convention of X11 wallpaper setters (_XROOTPMAP_ID, ESETROOT_PMAP_ID).

// The atom's id; 0 when OnlyIfExists and no client has made it yet.
quint32 InternAtom(xcb_connection_t* Connection, const char* Name, bool OnlyIfExists);
// The pixmap a root-window property names; 0 when it is absent or not of type PIXMAP.
quint32 RootPixmapProperty(xcb_connection_t* Connection, quint32 Root, quint32 Atom);

// The picture a pixmap on the root window's screen holds, at its own size; null when the id names
// no pixmap of the root's depth or its pixels cannot be read.
QImage ReadRootPixmap(xcb_connection_t* Connection, quint32 Pixmap);

// The colour the root window shows of itself where no window covers it (its background pixel,
// as xsetroot -solid sets it), sampled in one round trip; empty when no point of the samples is
// uncovered, they differ, or the pixels cannot be read. Under a root pixmap, its pixels.
std::optional<TColor> ReadRootColor(xcb_connection_t* Connection, quint32 Root);

// The root colour a run of ours read before its picture Pixmap hid it, kept on the root window
// for the later runs of the same X session: that pixmap outlives the run, and the colour under it
// cannot be read again. Recording no colour forgets an earlier record.
void RecordRootColor(xcb_connection_t* Connection, quint32 Root, quint32 Pixmap,
                     std::optional<TColor> Color);
// The colour recorded under Pixmap; empty when none is, or only under another pixmap.
std::optional<TColor> RecordedRootColor(xcb_connection_t* Connection, quint32 Root, quint32 Pixmap);

// Paints Picture 1:1 from the top-left corner of the root window of $DISPLAY's default screen,
// on Background where it does not reach, as a pixmap that outlives this process, and publishes
// it as feh does, freeing the previous setter's pixmap. Returns the new pixmap's id. The rows go
// from Picture to the server as they lie where the server's pixels have its layout (RGB32 on a
// 24-bit true-colour screen), else converted in one pass, a few rows at a time.
// Throws std::runtime_error with a message for the user when the X server refuses.
quint32 PaintRootPixmap(const QImage& Picture, TColor Background);
