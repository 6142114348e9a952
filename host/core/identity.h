// Fixed identity of the program, set at build time.
#pragma once

namespace zav::identity {

inline constexpr const char kProductName[] = "ZAV POS";
// From package.json through CMake, as the page's APP_VERSION.
inline constexpr const char kVersion[] = ZAV_VERSION_TEXT;
inline constexpr const char kAppId[] = "com.zav.pos.desktop";
inline constexpr const char kWindowLabel[] = "main";
inline constexpr const char kWindowTitle[] = "ZAV POS";
inline constexpr int kInitialWidth = 1366;
inline constexpr int kInitialHeight = 800;
inline constexpr int kMinWidth = 1000;
inline constexpr int kMinHeight = 600;
inline constexpr const char kStartDocument[] = "index.html";
inline constexpr const char kFatalMessage[] = "error while running ZAV POS";

// Browser mode listens here unless told otherwise: the page's data belongs to
// its origin, so the address must stay the same from one start to the next.
inline constexpr int kDefaultServePort = 17480;

// Origins the page and the bridge are served under in the desktop window.
inline constexpr const char kAppScheme[] = "zav";
inline constexpr const char kBridgeScheme[] = "zavbridge";
inline constexpr const char kAppOrigin[] = "zav://localhost";
inline constexpr const char kDesktopBridgeBase[] = "zavbridge://localhost/";

}  // namespace zav::identity
