/*
 * Names the themed icon first, then renders the embedded SVG to a pixbuf and sets that as well, so
 * a failure on the way returns false with the name already in place.
 */
#include "shell/window_icon.h"

#include <optional>
#include <string>

#include "assets/asset_table.h"

namespace zav::shell {

bool SetWindowIcon(GtkWindow* window) {
  gtk_window_set_default_icon_name(kIconName);
  gtk_window_set_icon_name(window, kIconName);
  const assets::Asset* asset = assets::FindAsset("/icons/zav-pos.svg");
  if (!asset) return false;
  const std::optional<std::string> svg = assets::Decompress(*asset);
  if (!svg) return false;
  const std::string& drawing = *svg;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // Has to come before the first write, as the loader fixes its size while parsing.
  gdk_pixbuf_loader_set_size(loader, 256, 256);
  bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(drawing.data()),
                                         drawing.size(), nullptr);
  // Closed in every case, so the loader never complains of being dropped open.
  bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  // The loader owns the pixbuf; the window takes its own reference, so the loader can be released
  // afterwards.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) gtk_window_set_icon(window, pixbuf);
  g_object_unref(loader);
  return pixbuf != nullptr;
}

}  // namespace zav::shell
