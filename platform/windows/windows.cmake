# The show for 64-bit Windows (scripts/windows), cross-built with MinGW-w64: demo.exe and
# demo-capture.exe from the same sources, what every SDL build shares (platform/sdl/) with
# platform/windows/ in place of platform/linux/ and platform/posix/, and SDL2, libjpeg-turbo,
# mpg123, libpng and LAME built for Windows beforehand into DEMO_WIN_PREFIX
# (platform/windows/toolchain.cmake). The data files come from the native demo-assets; the
# generator built here is run by the kit's Wine test (tests/kit/), which checks that it writes
# the same bytes. The tests are not built here: the native build runs them against these programs
# under Wine (tests/e2e/wine_test.sh, tests/kit/builds_test.sh, with -DDEMO_WIN_DIR).
if(NOT EXISTS ${DEMO_WIN_PREFIX}/lib/libSDL2.dll.a)
  message(FATAL_ERROR "DEMO_WIN_PREFIX (${DEMO_WIN_PREFIX}) holds no Windows SDL2; "
    "scripts/windows builds it")
endif()

pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# SDL itself, without sdl2.pc's SDL2main and -mwindows: each program has the entry point and the
# subsystem of its own (platform/windows/program/process_start.cpp).
add_library(sdl2 INTERFACE)
target_include_directories(sdl2 INTERFACE ${DEMO_WIN_PREFIX}/include/SDL2)
target_link_libraries(sdl2 INTERFACE ${DEMO_WIN_PREFIX}/lib/libSDL2.dll.a)
target_compile_definitions(sdl2 INTERFACE SDL_MAIN_HANDLED)

# M_PI and friends. The native build's optimisation (RelWithDebInfo), so the same arithmetic;
# but no debug information, no build folder in the binaries and no link time in their headers,
# so that the same sources give the same bytes.
add_compile_definitions(_USE_MATH_DEFINES)
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
add_link_options(-s -Wl,--no-insert-timestamp)

# The platform by folder: what every build shares (platform/*.cpp), what every SDL build does
# (platform/sdl/), over the system's GL 1.1 (platform/sdl/gl11/), and what Windows does its own
# way (platform/windows/). GLU's arithmetic (glu/): the texture loader runs its mip-map levels on
# its decoder threads, and it is the GLU of the Windows build (platform/windows/glu.cpp).
file(GLOB WIN_CORE_SOURCES CONFIGURE_DEPENDS
  platform/*.cpp platform/sdl/*.cpp platform/sdl/gl11/*.cpp platform/windows/*.cpp
  shell/*.cpp music/*.cpp assets/*.cpp render/*.cpp glu/*.cpp)
list(REMOVE_ITEM WIN_CORE_SOURCES
  ${CMAKE_SOURCE_DIR}/shell/main.cpp
  ${CMAKE_SOURCE_DIR}/shell/page_main.cpp)
add_library(demo_core STATIC ${WIN_CORE_SOURCES})
target_include_directories(demo_core PUBLIC ${CMAKE_SOURCE_DIR})
# The kit lies beside the programs in the zip.
target_compile_definitions(demo_core PRIVATE DEMO_DATA_FROM_PROGRAM="data")
target_link_libraries(demo_core PUBLIC
  sdl2 PkgConfig::TURBOJPEG PkgConfig::MPG123 opengl32)

# What starts each program (platform/windows/program/process_start.cpp) is part of the executable
# itself, not of a library it could be left out of. Each program has resources of its own
# (platform/windows/program/program.rc.in): the manifest that makes UTF-8 the code page of every
# narrow path and of argv, the icon the native build drew (scripts/windows passes it), and its
# version.
set(DEMO_WIN_ICON "" CACHE FILEPATH "the programs' icon file (the native build's icons/demo.ico)")
if(NOT EXISTS "${DEMO_WIN_ICON}")
  message(FATAL_ERROR "DEMO_WIN_ICON (${DEMO_WIN_ICON}) is no icon file; scripts/windows makes it")
endif()
function(program_resources program description)
  set(DEMO_PROGRAM ${program})
  set(DEMO_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/${program}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/platform/windows/program/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} TARGET_DIRECTORY ${program} PROPERTIES
    OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/platform/windows/program/program.manifest;${DEMO_WIN_ICON}")
  target_sources(${program} PRIVATE platform/windows/program/process_start.cpp ${rc})
endfunction()

# The show is a window program: no console opens when it is double-clicked; what the user must
# see goes to the "Error" box.
add_executable(demo shell/main.cpp)
program_resources(demo "OpenGL demo: the show")
target_link_libraries(demo PRIVATE demo_core)
target_link_options(demo PRIVATE -mwindows)

add_library(sheet_image STATIC tools/sheet_image.cpp)
target_include_directories(sheet_image PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sheet_image PUBLIC PkgConfig::PNG)
# demo-capture is a console program, as it is on Linux.
add_subdirectory(tools/capture)
program_resources(demo-capture "OpenGL demo: its frames, video, contact sheet and timings")

add_library(mp3lame INTERFACE)
target_include_directories(mp3lame INTERFACE ${DEMO_WIN_PREFIX}/include)
target_link_libraries(mp3lame INTERFACE ${DEMO_WIN_PREFIX}/lib/libmp3lame.a)
add_subdirectory(tools/demo_assets)

# The Wine tests' stand-in for ffmpeg (tests/e2e/wine_test.sh); not part of the zip.
add_executable(raw-encoder tests/e2e/raw_encoder.cpp)
