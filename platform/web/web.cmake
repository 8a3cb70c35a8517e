# The show as a web page, built by Emscripten (scripts/web): the shell, music, assets and render/ as
# in the native build, drawing through the GL 1.1 layer of gles2/ on WebGL 1, the browser's
# platform (platform/web/) in place of platform/sdl/ and the systems' folders, and libjpeg-turbo
# and mpg123 built for WebAssembly beforehand into DEMO_WEB_PREFIX. The page's program (demo.js,
# demo.wasm) and the page's own files go to DEMO_WEB_OUTPUT, the folder that is put on a web host.
set(DEMO_WEB_PREFIX "" CACHE PATH "libjpeg-turbo and mpg123 for WebAssembly (made by scripts/web)")
set(DEMO_WEB_OUTPUT ${CMAKE_BINARY_DIR}/page CACHE PATH "where the page is made")
if(NOT EXISTS ${DEMO_WEB_PREFIX}/lib/libturbojpeg.a OR NOT EXISTS ${DEMO_WEB_PREFIX}/lib/libmpg123.a)
  message(FATAL_ERROR "DEMO_WEB_PREFIX (${DEMO_WEB_PREFIX}) holds no wasm libturbojpeg.a and "
    "libmpg123.a; scripts/web builds them")
endif()

add_library(web_libraries INTERFACE)
target_include_directories(web_libraries INTERFACE ${DEMO_WEB_PREFIX}/include)
target_link_libraries(web_libraries INTERFACE
  ${DEMO_WEB_PREFIX}/lib/libturbojpeg.a ${DEMO_WEB_PREFIX}/lib/libmpg123.a)

# What every build shares of the platform (platform/*.cpp) and the browser's own (platform/web/),
# the layer (gles2/), and GLU's arithmetic (glu/) with its routines on the layer (glu/layer/).
file(GLOB WEB_CORE_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/web/*.cpp shell/*.cpp
  music/*.cpp assets/*.cpp render/*.cpp gles2/*.cpp glu/*.cpp glu/layer/*.cpp)
list(REMOVE_ITEM WEB_CORE_SOURCES
  ${CMAKE_SOURCE_DIR}/shell/main.cpp ${CMAKE_SOURCE_DIR}/shell/page_main.cpp)
# Paths and the system's texts as on POSIX systems; the rest of platform/posix/ the browser does
# not have.
list(APPEND WEB_CORE_SOURCES platform/posix/paths.cpp platform/posix/system_texts.cpp)
add_library(web_core STATIC ${WEB_CORE_SOURCES})
# The layer's GL/gl.h and GL/glu.h come before Emscripten's, whose GL is its legacy emulation.
target_include_directories(web_core BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/gles2/include
  ${CMAKE_SOURCE_DIR}/glu/layer/include)
target_include_directories(web_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(web_core PRIVATE DEMO_DATA_FROM_PROGRAM="${DEMO_DATA_FROM_PROGRAM}")
target_link_libraries(web_core PUBLIC web_libraries)

set(DEMO_WEB_LINK_OPTIONS
  -sMODULARIZE=1 -sEXPORT_NAME=createDemo -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=FS
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1)

# The page's files beside the program.
foreach(file index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/${file} ${DEMO_WEB_OUTPUT}/${file} COPYONLY)
endforeach()

add_executable(demo shell/page_main.cpp)
target_link_libraries(demo PRIVATE web_core)
target_link_options(demo PRIVATE ${DEMO_WEB_LINK_OPTIONS})
set_target_properties(demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DEMO_WEB_OUTPUT})
