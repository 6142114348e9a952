# The Windows build, cross-compiled with mingw-w64 (toolchain-mingw64.cmake):
# the same core and core tests as on Linux, with this folder's system layer.
# Header-only libraries come from the build machine's /usr/include, each
# through a folder that holds it alone so no Linux header leaks in.
set(ZAV_WIN_INCLUDE "${CMAKE_BINARY_DIR}/debian-headers")
file(MAKE_DIRECTORY "${ZAV_WIN_INCLUDE}")
foreach(lib nlohmann boost)
  file(CREATE_LINK "/usr/include/${lib}" "${ZAV_WIN_INCLUDE}/${lib}" SYMBOLIC)
endforeach()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Werror)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
# One file to copy: no mingw runtime DLLs beside it.
add_link_options(-static -static-libgcc -static-libstdc++)

set(ZAV_WIN_DIR "${CMAKE_SOURCE_DIR}/host/platform/windows")
file(GLOB ZAV_CORE_SOURCES CONFIGURE_DEPENDS host/core/*.cc)
list(FILTER ZAV_CORE_SOURCES EXCLUDE REGEX "_test\\.cc$")
set(ZAV_SYSTEM_SOURCES win_fs.cc update_file.cc update_fetch.cc wide.cc ed25519.cc)
set(ZAV_WINDOWS_SOURCES windows_platform.cc windows_printers.cc)
list(TRANSFORM ZAV_WINDOWS_SOURCES PREPEND "${ZAV_WIN_DIR}/")
list(TRANSFORM ZAV_SYSTEM_SOURCES PREPEND "${ZAV_WIN_DIR}/")
add_library(zav_core STATIC ${ZAV_CORE_SOURCES} ${ZAV_SYSTEM_SOURCES})
target_include_directories(zav_core PUBLIC host)
target_include_directories(zav_core SYSTEM PUBLIC "${ZAV_WIN_INCLUDE}")
# libgcrypt (the update signature) from Debian's mingw-w64 build, linked
# statically like everything else: zav-pos.exe stays one file.
find_library(ZAV_GCRYPT libgcrypt.a REQUIRED)
find_library(ZAV_GPG_ERROR libgpg-error.a REQUIRED)
target_link_libraries(zav_core PUBLIC winhttp ${ZAV_GCRYPT} ${ZAV_GPG_ERROR} ws2_32)

# The Windows platform layer.
add_library(zav_windows STATIC ${ZAV_WINDOWS_SOURCES})
target_link_libraries(zav_windows PUBLIC zav_core winspool shell32 ole32 uuid)
target_compile_definitions(zav_core PUBLIC ZAV_VERSION_TEXT="${PROJECT_VERSION}")
if(ZAV_TESTS)
  target_compile_definitions(zav_core PUBLIC ZAV_TEST_BUILD=1)
endif()

# The asset table, made by zav_embed built for this machine with its own
# compiler; stored as they are, since there is no brotli decoder here.
include(host/assets/asset_files.cmake)
set(ZAV_EMBED "${CMAKE_BINARY_DIR}/zav_embed_native")
add_custom_command(
  OUTPUT "${ZAV_EMBED}"
  COMMAND g++ -std=c++20 -O1 -I "${CMAKE_SOURCE_DIR}/host" "${CMAKE_SOURCE_DIR}/host/assets/embed_assets.cc"
          "${CMAKE_SOURCE_DIR}/host/assets/content_type.cc" -lbrotlienc -o "${ZAV_EMBED}"
  DEPENDS host/assets/embed_assets.cc host/assets/content_type.cc
  COMMENT "Building zav_embed for this machine")
set(ZAV_ASSET_OUT "${CMAKE_BINARY_DIR}/asset_table_data.cc")
add_custom_command(
  OUTPUT "${ZAV_ASSET_OUT}"
  COMMAND "${ZAV_EMBED}" --store "${ZAV_ASSET_OUT}" "${ZAV_APP_DIR}" ${ZAV_ASSET_KEYS}
  DEPENDS "${ZAV_EMBED}" ${ZAV_ASSET_FILES}
  COMMENT "Storing the application assets")
add_library(zav_assets STATIC host/assets/asset_lookup.cc host/assets/asset_stored.cc
                              host/assets/content_type.cc "${ZAV_ASSET_OUT}")
target_include_directories(zav_assets PUBLIC host)

# zav-pos.exe: browser mode on Boost.Beast, and the shell's shared rules.
add_executable(zav-pos host/shell/main.cc "${ZAV_WIN_DIR}/beast_server.cc"
                       "${ZAV_WIN_DIR}/single_instance.cc"
                       "${ZAV_WIN_DIR}/random.cc" host/shell/access.cc host/shell/asset_response.cc
                       host/shell/content_policy.cc)
target_link_libraries(zav-pos PRIVATE zav_windows zav_assets ws2_32 mswsock bcrypt)

if(ZAV_TESTS)
  # Debian ships GoogleTest as source: built here with the cross compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  file(GLOB ZAV_TEST_SOURCES CONFIGURE_DEPENDS host/core/*_test.cc "${ZAV_WIN_DIR}/*_test.cc")
  add_executable(zav_host_tests ${ZAV_TEST_SOURCES} "${ZAV_WIN_DIR}/test_signing.cc")
  target_link_libraries(zav_host_tests PRIVATE zav_windows gtest_main gmock)
  # A stand-in installer that records how it was started.
  add_executable(zav_test_installer "${ZAV_WIN_DIR}/test_installer.cc" "${ZAV_WIN_DIR}/wide.cc")
  target_include_directories(zav_test_installer PRIVATE host "${ZAV_WIN_INCLUDE}")
  target_link_libraries(zav_test_installer PRIVATE shell32)
  # The signature check as the product builds it: the test key is refused.
  add_executable(zav_release_signature_tests
                 host/core/update_signature.cc host/core/base64.cc host/core/update_signature_test.cc
                 "${ZAV_WIN_DIR}/ed25519.cc" "${ZAV_WIN_DIR}/test_signing.cc")
  target_include_directories(zav_release_signature_tests PRIVATE host)
  target_link_libraries(zav_release_signature_tests PRIVATE gtest_main ${ZAV_GCRYPT} ${ZAV_GPG_ERROR}
                                                            ws2_32)
endif()
