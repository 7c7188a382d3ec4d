# Bullet, compiled from Debian's source package into every native program (target Bullet::Bullet).
#
# Debian's shared libraries (libbullet-dev) would do for one thread, but they are built without
# BT_THREADSAFE, so Bullet's task scheduler and its multithreaded solver pieces do not work with
# them; and their arithmetic is whatever Debian's compiler flags made of it. Compiled here, Bullet
# gets the simulation's own flags (-ffp-contract=off and the math built-ins off, from
# BRAWLORA_PORTABLE_FP_FLAGS), its sinf, atan2f ... bind to the portable math at link time, and it
# is the very source the browser build compiles (scripts/fetch-source.sh bullet build-src, run by
# scripts/build.sh and scripts/build-web.sh).
#
# Only the parts the game uses are compiled: LinearMath, BulletCollision without GImpact, and
# BulletDynamics' rigid-body world and constraint solvers (no multibodies, vehicles, characters
# or MLCP solvers). ccache makes a clean clone's build of it a matter of seconds.

include("${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake")
brawlora_find_debian_source(bullet src/btBulletDynamicsCommon.h BRAWLORA_BULLET_SOURCE bullet_dir)
set(bullet_src "${bullet_dir}/src")

file(GLOB_RECURSE bullet_sources CONFIGURE_DEPENDS
  "${bullet_src}/LinearMath/*.cpp"
  "${bullet_src}/BulletCollision/*.cpp"
  "${bullet_src}/BulletDynamics/ConstraintSolver/*.cpp"
  "${bullet_src}/BulletDynamics/Dynamics/*.cpp")
list(FILTER bullet_sources EXCLUDE REGEX "/Gimpact/|Bullet-C-API|btThreadSupportWin32")

find_package(Threads REQUIRED)
add_library(bullet STATIC ${bullet_sources})
# Bullet's own code, not ours: its warnings are not ours to fix.
target_compile_options(bullet PRIVATE -w)
# The sanitizer builds check our code, as they did when Bullet came as Debian's shared libraries.
target_compile_options(bullet PRIVATE -fno-sanitize=all)
target_include_directories(bullet SYSTEM PUBLIC "${bullet_src}")
# Mutexes around the few shared structures and a working task scheduler (btCreateDefaultTaskScheduler).
target_compile_definitions(bullet PUBLIC BT_THREADSAFE=1)
# portable_math after Bullet on the link line: every inexact math call Bullet makes binds there.
target_link_libraries(bullet PUBLIC portable_math Threads::Threads)
add_library(Bullet::Bullet ALIAS bullet)
