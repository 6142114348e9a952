# The fixed asset set, by path key.
set(ZAV_ASSET_KEYS
  /index.html
  /zav-bridge.js
  /script-hashes.txt
  /libs/qrcode.min.js
  /libs/supabase.js
  /libs/FileSaver.min.js
  /libs/html2canvas.min.js
  /libs/fa/css/all.min.css
  /libs/fa/webfonts/fa-solid-900.woff2
  /libs/fa/webfonts/fa-regular-400.woff2
  /libs/fa/webfonts/fa-brands-400.woff2
  /icons/zav-pos.svg)

set(ZAV_ASSET_FILES "")
foreach(key IN LISTS ZAV_ASSET_KEYS)
  list(APPEND ZAV_ASSET_FILES "${ZAV_APP_DIR}${key}")
endforeach()
