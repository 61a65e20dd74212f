#include "platform/X11RootPixmap.h"

#include <xcb/xcb.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/DesktopColor.h"

namespace {
struct TFreeReply {
  void operator()(void* Reply) const { std::free(Reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFreeReply>;

struct TDisconnect {
  void operator()(xcb_connection_t* Connection) const { xcb_disconnect(Connection); }
};
using TConnection = std::unique_ptr<xcb_connection_t, TDisconnect>;

[[noreturn]] void Refuse(const QString& Reason) {
  throw std::runtime_error(
      QStringLiteral("The wallpaper could not be set: %1.").arg(Reason).toStdString());
}

// How the root window's pixels are laid out in memory.
struct TPixelLayout {
  int BitsPerPixel = 0;
  int ScanlinePad = 0;
  quint32 RedMask = 0, GreenMask = 0, BlueMask = 0;
  bool MostSignificantFirst = false;
};

const xcb_visualtype_t* FindVisual(const xcb_screen_t* Screen) {
  for (auto Depth = xcb_screen_allowed_depths_iterator(Screen); Depth.rem; xcb_depth_next(&Depth))
    for (auto Visual = xcb_depth_visuals_iterator(Depth.data); Visual.rem;
         xcb_visualtype_next(&Visual))
      if (Visual.data->visual_id == Screen->root_visual)
        return Visual.data;
  return nullptr;
}

// Empty for a display whose pixels we cannot write or read: not true colour, or an odd size.
std::optional<TPixelLayout> FindLayout(xcb_connection_t* Connection, const xcb_screen_t* Screen) {
  const xcb_setup_t* Setup = xcb_get_setup(Connection);
  TPixelLayout Layout;
  for (auto Format = xcb_setup_pixmap_formats_iterator(Setup); Format.rem; xcb_format_next(&Format))
    if (Format.data->depth == Screen->root_depth) {
      Layout.BitsPerPixel = Format.data->bits_per_pixel;
      Layout.ScanlinePad = Format.data->scanline_pad;
    }
  const xcb_visualtype_t* Visual = FindVisual(Screen);
  const bool TrueColor = Visual && (Visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                    Visual->_class == XCB_VISUAL_CLASS_DIRECT_COLOR);
  const bool Supported =
      Layout.BitsPerPixel == 16 || Layout.BitsPerPixel == 24 || Layout.BitsPerPixel == 32;
  if (!TrueColor || !Supported)
    return std::nullopt;
  Layout.RedMask = Visual->red_mask;
  Layout.GreenMask = Visual->green_mask;
  Layout.BlueMask = Visual->blue_mask;
  Layout.MostSignificantFirst = Setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  return Layout;
}

TPixelLayout RootLayout(xcb_connection_t* Connection, const xcb_screen_t* Screen) {
  const std::optional<TPixelLayout> Layout = FindLayout(Connection, Screen);
  if (!Layout)
    Refuse(QStringLiteral("the display's colour depth of %1 bits is not supported")
               .arg(Screen->root_depth));
  return *Layout;
}

int RowStride(int Width, const TPixelLayout& Layout) {
  const int PadBits = Layout.ScanlinePad > 0 ? Layout.ScanlinePad : 32;
  return (Width * Layout.BitsPerPixel + PadBits - 1) / PadBits * PadBits / 8;
}

// The 8-bit channel held in the bits of Mask.
int FromMask(quint32 Pixel, quint32 Mask) {
  if (Mask == 0)
    return 0;
  const int Shift = std::countr_zero(Mask);
  const quint32 Max = Mask >> Shift;
  return int(((Pixel & Mask) >> Shift) * 255 + Max / 2) / int(Max);
}

QImage DecodePixels(const quint8* Data, int Width, int Height, const TPixelLayout& Layout) {
  const int BytesPerPixel = Layout.BitsPerPixel / 8;
  const int RowBytes = RowStride(Width, Layout);
  QImage Picture(Width, Height, QImage::Format_RGB32);
  if (Picture.isNull())
    return {};
  for (int Y = 0; Y < Height; ++Y) {
    const quint8* In = Data + std::size_t(Y) * std::size_t(RowBytes);
    auto* Row = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
    for (int X = 0; X < Width; ++X, In += BytesPerPixel) {
      quint32 Pixel = 0;
      for (int B = 0; B < BytesPerPixel; ++B) {
        const int Shift = 8 * (Layout.MostSignificantFirst ? BytesPerPixel - 1 - B : B);
        Pixel |= quint32(In[B]) << Shift;
      }
      Row[X] = qRgb(FromMask(Pixel, Layout.RedMask), FromMask(Pixel, Layout.GreenMask),
                    FromMask(Pixel, Layout.BlueMask));
    }
  }
  return Picture;
}

const xcb_screen_t* ScreenOfRoot(xcb_connection_t* Connection, xcb_window_t Root) {
  for (auto Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection)); Screens.rem;
       xcb_screen_next(&Screens))
    if (Screens.data->root == Root)
      return Screens.data;
  return nullptr;
}

// Scales an 8-bit channel into the bits of Mask.
quint32 IntoMask(int Channel, quint32 Mask) {
  if (Mask == 0)
    return 0;
  const int Shift = std::countr_zero(Mask);
  const quint32 Max = Mask >> Shift;
  return ((quint32(Channel) * Max + 127) / 255) << Shift;
}

// The canvas in the server's pixel format, one padded scanline after another.
std::vector<quint8> EncodePixels(const QImage& Canvas, const TPixelLayout& Layout, int& RowBytes) {
  const int BytesPerPixel = Layout.BitsPerPixel / 8;
  RowBytes = RowStride(Canvas.width(), Layout);
  std::vector<quint8> Data(std::size_t(RowBytes) * std::size_t(Canvas.height()));
  for (int Y = 0; Y < Canvas.height(); ++Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Canvas.constScanLine(Y));
    quint8* Out = Data.data() + std::size_t(Y) * std::size_t(RowBytes);
    for (int X = 0; X < Canvas.width(); ++X, Out += BytesPerPixel) {
      const quint32 Pixel = IntoMask(qRed(Row[X]), Layout.RedMask) |
                            IntoMask(qGreen(Row[X]), Layout.GreenMask) |
                            IntoMask(qBlue(Row[X]), Layout.BlueMask);
      for (int B = 0; B < BytesPerPixel; ++B) {
        const int Shift = 8 * (Layout.MostSignificantFirst ? BytesPerPixel - 1 - B : B);
        Out[B] = quint8(Pixel >> Shift);
      }
    }
  }
  return Data;
}

QImage RootCanvas(const QImage& Picture, TColor Background, int Width, int Height) {
  QImage Canvas(Width, Height, QImage::Format_RGB32);
  Canvas.fill(FromDesktopColor(Background));
  QPainter Painter(&Canvas);
  Painter.drawImage(0, 0, Picture);
  return Canvas;
}

void PutPixels(xcb_connection_t* Connection, xcb_pixmap_t Pixmap, const xcb_screen_t* Screen,
               const std::vector<quint8>& Data, int Stride) {
  const xcb_gcontext_t Gc = xcb_generate_id(Connection);
  xcb_create_gc(Connection, Gc, Pixmap, 0, nullptr);
  // One request may carry only so much; the header of PutImage takes 24 bytes of it.
  const quint64 MaxBytes = quint64(xcb_get_maximum_request_length(Connection)) * 4 - 24;
  const int RowsPerChunk = std::max(1, int(MaxBytes / quint64(Stride)));
  std::vector<xcb_void_cookie_t> Cookies;
  for (int Y = 0; Y < Screen->height_in_pixels; Y += RowsPerChunk) {
    const int Rows = std::min(RowsPerChunk, Screen->height_in_pixels - Y);
    Cookies.push_back(xcb_put_image_checked(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap, Gc,
                                            Screen->width_in_pixels, quint16(Rows), 0, qint16(Y), 0,
                                            Screen->root_depth, quint32(Rows * Stride),
                                            Data.data() + std::size_t(Y) * std::size_t(Stride)));
  }
  xcb_free_gc(Connection, Gc);
  for (const auto Cookie : Cookies)
    if (TReply<xcb_generic_error_t> Error{xcb_request_check(Connection, Cookie)})
      Refuse(QStringLiteral("the X server refused the picture (error %1)").arg(Error->error_code));
}

// The previous setter kept its pixmap alive by retaining its connection; killing that client
// frees it. Only when both properties agree is the pixmap known to be a setter's, not a live
// program's.
void FreePreviousPixmap(xcb_connection_t* Connection, xcb_window_t Root) {
  const quint32 RootAtom = InternAtom(Connection, "_XROOTPMAP_ID", true);
  const quint32 EsetrootAtom = InternAtom(Connection, "ESETROOT_PMAP_ID", true);
  if (RootAtom == 0 || EsetrootAtom == 0)
    return;
  const quint32 Old = RootPixmapProperty(Connection, Root, RootAtom);
  if (Old != 0 && Old == RootPixmapProperty(Connection, Root, EsetrootAtom))
    // A client that already went away answers BadValue, which changes nothing here.
    std::free(xcb_request_check(Connection, xcb_kill_client_checked(Connection, Old)));
}

void PublishPixmap(xcb_connection_t* Connection, xcb_window_t Root, xcb_pixmap_t Pixmap) {
  for (const char* Name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Root,
                        InternAtom(Connection, Name, false), XCB_ATOM_PIXMAP, 32, 1, &Pixmap);
  xcb_change_window_attributes(Connection, Root, XCB_CW_BACK_PIXMAP, &Pixmap);
  xcb_clear_area(Connection, 0, Root, 0, 0, 0, 0);
}
}  // namespace

quint32 InternAtom(xcb_connection_t* Connection, const char* Name, bool OnlyIfExists) {
  const TReply<xcb_intern_atom_reply_t> Reply{xcb_intern_atom_reply(
      Connection, xcb_intern_atom(Connection, OnlyIfExists, quint16(std::strlen(Name)), Name),
      nullptr)};
  return Reply ? Reply->atom : 0;
}

quint32 RootPixmapProperty(xcb_connection_t* Connection, quint32 Root, quint32 Atom) {
  const TReply<xcb_get_property_reply_t> Reply{xcb_get_property_reply(
      Connection, xcb_get_property(Connection, false, Root, Atom, XCB_ATOM_PIXMAP, 0, 1), nullptr)};
  if (!Reply || Reply->type != XCB_ATOM_PIXMAP || Reply->format != 32 ||
      xcb_get_property_value_length(Reply.get()) < 4)
    return 0;
  return *static_cast<const quint32*>(xcb_get_property_value(Reply.get()));
}

QImage ReadRootPixmap(xcb_connection_t* Connection, quint32 Pixmap) {
  // Taken here, an error for an id that names no drawable (a setter that went away) does not
  // reach the connection's event queue.
  xcb_generic_error_t* Error = nullptr;
  const TReply<xcb_get_geometry_reply_t> Geometry{
      xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Pixmap), &Error)};
  std::free(Error);
  if (!Geometry || Geometry->width == 0 || Geometry->height == 0)
    return {};
  const xcb_screen_t* Screen = ScreenOfRoot(Connection, Geometry->root);
  // A drawable of another depth is no picture of this root window (a window id, a bitmap).
  if (!Screen || Geometry->depth != Screen->root_depth)
    return {};
  const std::optional<TPixelLayout> Layout = FindLayout(Connection, Screen);
  if (!Layout)
    return {};
  Error = nullptr;
  const TReply<xcb_get_image_reply_t> Image{
      xcb_get_image_reply(Connection,
                          xcb_get_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap, 0, 0,
                                        Geometry->width, Geometry->height, ~0u),
                          &Error)};
  std::free(Error);
  const auto Needed = std::size_t(RowStride(Geometry->width, *Layout)) * Geometry->height;
  if (!Image || std::size_t(xcb_get_image_data_length(Image.get())) < Needed)
    return {};
  return DecodePixels(xcb_get_image_data(Image.get()), Geometry->width, Geometry->height, *Layout);
}

quint32 PaintRootPixmap(const QImage& Picture, TColor Background) {
  int ScreenNumber = 0;
  const TConnection Connection{xcb_connect(nullptr, &ScreenNumber)};
  if (xcb_connection_has_error(Connection.get()))
    Refuse(QStringLiteral("there is no connection to the X display \"%1\"")
               .arg(qEnvironmentVariable("DISPLAY")));
  auto Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection.get()));
  for (int I = 0; I < ScreenNumber && Screens.rem; ++I)
    xcb_screen_next(&Screens);
  const xcb_screen_t* Screen = Screens.data;
  const TPixelLayout Layout = RootLayout(Connection.get(), Screen);

  int Stride = 0;
  const std::vector<quint8> Data = EncodePixels(
      RootCanvas(Picture, Background, Screen->width_in_pixels, Screen->height_in_pixels), Layout,
      Stride);

  const xcb_pixmap_t Pixmap = xcb_generate_id(Connection.get());
  if (TReply<xcb_generic_error_t> Error{xcb_request_check(
          Connection.get(),
          xcb_create_pixmap_checked(Connection.get(), Screen->root_depth, Pixmap, Screen->root,
                                    Screen->width_in_pixels, Screen->height_in_pixels))})
    Refuse(QStringLiteral("the X server has no room for a %1x%2 picture")
               .arg(Screen->width_in_pixels)
               .arg(Screen->height_in_pixels));
  PutPixels(Connection.get(), Pixmap, Screen, Data, Stride);

  // Grabbed, so that two setters cannot free each other's pixmaps half-way.
  xcb_grab_server(Connection.get());
  FreePreviousPixmap(Connection.get(), Screen->root);
  PublishPixmap(Connection.get(), Screen->root, Pixmap);
  xcb_ungrab_server(Connection.get());
  xcb_set_close_down_mode(Connection.get(), XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  std::free(
      xcb_get_input_focus_reply(Connection.get(), xcb_get_input_focus(Connection.get()), nullptr));
  if (xcb_connection_has_error(Connection.get()))
    Refuse(QStringLiteral("the connection to the X display was lost"));
  return Pixmap;
}
