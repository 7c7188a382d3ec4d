# The browser build (emscripten, WebAssembly + WebGL 2), configured by scripts/build-web.sh.
#
# Third-party libraries appear under the target names the native build's find_package calls give,
# so each library folder only guards its find_package with `if(NOT TARGET ...)`:
#   Bullet::Bullet, pugixml::pugixml    compiled from Debian's source packages into
#                                       BRAWLORA_WEB_PREFIX by the build script;
#   nlohmann_json::nlohmann_json, glm, stb, cereal, the Khronos GL header: the host's header-only copies;
#   OpenAL: emscripten's own (-lopenal), stb_vorbis compiled as C from Debian's header.
# SDL2 and OpenSSL have no place here: engine/platform has a web back end on html5.h and the save
# encoder uses its own PBKDF2 and the browser's random source.

if(NOT BRAWLORA_WEB_PREFIX)
  message(FATAL_ERROR "The browser build is made by scripts/build-web.sh (BRAWLORA_WEB_PREFIX is not set)")
endif()
set(BRAWLORA_WEB_SITE "${CMAKE_SOURCE_DIR}/build-web" CACHE PATH "Where the static site is written")

# The page's virtual file system holds the shipped content here (the font, preloaded).
set(BRAWLORA_CONTENT_DIR "/content" CACHE PATH "Shipped content folder" FORCE)
set(BRAWLORA_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH "The font the page ships")

# Header-only libraries from the host, one folder each, so none of the host's C library headers
# can shadow emscripten's.
set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}/GL")
foreach(dir glm nlohmann stb cereal)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/build-web.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
endforeach()
file(CREATE_LINK /usr/include/GL/glcorearb.h "${web_include}/GL/glcorearb.h" SYMBOLIC)
# web/compat first: it completes this C++ library (coroutines, floating-point charconv).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
include_directories(SYSTEM "${web_include}")

# The game reports bad saves and settings with exceptions; emscripten turns them off by default.
# WebAssembly's own exception handling (every current browser) costs nothing until a throw, where
# emscripten's JavaScript-based exceptions slowed the physics by about a fifth.
add_compile_options(-fwasm-exceptions)
# clang 14 warns on every coroutine about the std::experimental names web/compat maps into std.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)

add_library(Bullet::Bullet INTERFACE IMPORTED GLOBAL)
target_include_directories(Bullet::Bullet INTERFACE "${BRAWLORA_WEB_PREFIX}/include/bullet")
target_link_libraries(Bullet::Bullet INTERFACE
  "${BRAWLORA_WEB_PREFIX}/lib/libBulletDynamics.a" "${BRAWLORA_WEB_PREFIX}/lib/libBulletCollision.a"
  "${BRAWLORA_WEB_PREFIX}/lib/libLinearMath.a")

add_library(pugixml::pugixml INTERFACE IMPORTED GLOBAL)
target_include_directories(pugixml::pugixml INTERFACE "${BRAWLORA_WEB_PREFIX}/include")
target_link_libraries(pugixml::pugixml INTERFACE "${BRAWLORA_WEB_PREFIX}/lib/libpugixml.a")

# engine/audio finds OpenAL and libstb through these variables; set, they need no search.
# (file(CONFIGURE) rewrites it only when its text changes, so a rebuild does not recompile it.)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/stb_vorbis.c" CONTENT "#include <stb/stb_vorbis.h>\n")
add_library(web_stb_vorbis STATIC "${CMAKE_BINARY_DIR}/stb_vorbis.c")
target_compile_options(web_stb_vorbis PRIVATE -w)
set(OPENAL_LIBRARY openal CACHE STRING "emscripten's OpenAL" FORCE)
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL" CACHE PATH "emscripten's OpenAL headers" FORCE)
set(STB_LIBRARY web_stb_vorbis CACHE STRING "stb_vorbis compiled for the browser" FORCE)
