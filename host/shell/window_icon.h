// The window's icon: the same drawing the desktop entry shows, taken from
// the embedded assets so that it is there before any install as well.
//
// Thread rules: UI thread only.
#pragma once

#include <gtk/gtk.h>

namespace zav::shell {

// The icon name the installed package puts in the icon theme.
inline constexpr char kIconName[] = "zav-pos";

// Sets the window's icon; returns false when the embedded drawing could not
// be read, and the theme's icon of that name is then all the window has.
bool SetWindowIcon(GtkWindow* window);

}  // namespace zav::shell
