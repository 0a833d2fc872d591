# Windows build: the player, its Win32 glue and the tests that run under Wine.
enable_language(RC)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

# Object libraries: every object is linked, so the portable Quiz reaches its GDI
# glue without archive-order games. Programs link both (VEXAL_WIN_LINK), and
# the library of what clang compiles (below).
# The decoding loops are compiled by Debian's clang for this same target
# (x86_64-w64-mingw32, MinGW's own C++ headers) and linked into the same static
# programs: MinGW GCC turns inflate's branch-free literal-or-match step back
# into a branch and loses a third of its speed (bench/inflate_ratio.cpp).
find_program(VEXAL_CLANGXX NAMES clang++ REQUIRED)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name OUTPUT_VARIABLE _libgcc
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_gcc_dir ${_libgcc} DIRECTORY)
set(_gxx_headers ${_gcc_dir}/include/c++)
set(VEXAL_CLANG_SOURCES ${PROJECT_SOURCE_DIR}/src/images/inflate.cpp)
foreach(src IN LISTS VEXAL_CLANG_SOURCES)
    get_filename_component(_name ${src} NAME_WE)
    set(_obj ${PROJECT_BINARY_DIR}/clang-objects/${_name}.obj)
    add_custom_command(
        OUTPUT ${_obj}
        COMMAND ${VEXAL_CLANGXX} --target=x86_64-w64-mingw32 -std=c++17 -O3 -DNDEBUG ${VEXAL_WARNINGS}
                -nostdinc++ -isystem ${_gxx_headers} -isystem ${_gxx_headers}/x86_64-w64-mingw32
                -I${PROJECT_SOURCE_DIR}/src -MD -MF ${_obj}.d -c ${src} -o ${_obj}
        DEPENDS ${src} DEPFILE ${_obj}.d
        COMMENT "Compiling ${_name}.cpp with clang for MinGW" VERBATIM)
    list(REMOVE_ITEM VEXAL_PORTABLE_SOURCES ${src})
    list(APPEND _clang_objects ${_obj})
endforeach()
add_library(vexal_core_clang STATIC ${_clang_objects})
set_target_properties(vexal_core_clang PROPERTIES LINKER_LANGUAGE CXX)
vexal_core_library(vexal_core TYPE OBJECT)
set(VEXAL_WIN_LIBS user32 gdi32 comctl32 ole32 oleaut32 uuid shell32 shlwapi kernel32)
add_library(vexal_win OBJECT ${VEXAL_WIN_SOURCES})
target_include_directories(vexal_win PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(vexal_win PRIVATE ${VEXAL_WARNINGS})
target_link_libraries(vexal_win PUBLIC ${VEXAL_WIN_LIBS})
set(VEXAL_WIN_LINK vexal_win vexal_core vexal_core_clang ${VEXAL_WIN_LIBS})

# Resources: dialog templates, cursor, icons (src/shell/resources).
set(VEXAL_RC ${PROJECT_SOURCE_DIR}/src/shell/resources/vexal.rc)

# The manifest goes into the player only; the test programs run without it.
add_executable(vexal WIN32 ${PROJECT_SOURCE_DIR}/src/shell/winmain_win.cpp ${VEXAL_RC}
               ${PROJECT_SOURCE_DIR}/src/shell/resources/manifest.rc)
target_link_libraries(vexal PRIVATE ${VEXAL_WIN_LINK})
set_target_properties(vexal PROPERTIES OUTPUT_NAME vexal)
# Stripped: EndUpdateResource moves the sections after the resources and would
# leave a COFF symbol table pointer aiming at the wrong bytes.
target_link_options(vexal PRIVATE -s)

# Wine runs every Windows test program through a wrapper with a private prefix
# inside the build tree and a null ALSA device for media playback.
set(VEXAL_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file(${PROJECT_SOURCE_DIR}/cmake/asound-null.conf ${PROJECT_BINARY_DIR}/asound-null.conf COPYONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)

add_test(NAME win.prefix COMMAND ${PROJECT_BINARY_DIR}/wine-run --init)
set_tests_properties(win.prefix PROPERTIES FIXTURES_SETUP wine LABELS win TIMEOUT 300)

# GoogleTest built from Debian's sources with the cross compiler.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every tests/win/*_test.cpp is one test program, linked with the player's
# library and resources and run under Wine.
file(GLOB _win_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*_test.cpp)
file(GLOB _win_test_support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/support/*.cpp)
foreach(t IN LISTS _win_tests)
    get_filename_component(n ${t} NAME_WE)
    add_executable(${n} ${t} ${_win_test_support} ${VEXAL_RC})
    target_link_libraries(${n} PRIVATE ${VEXAL_WIN_LINK} gtest gtest_main imagehlp)
    target_include_directories(${n} PRIVATE ${PROJECT_SOURCE_DIR}/tests/win)
    target_compile_definitions(${n} PRIVATE VEXAL_PLAYER_EXE="$<TARGET_FILE:vexal>")
    add_dependencies(${n} vexal)
    add_test(NAME win.${n} COMMAND ${n})
    # Keyboard focus belongs to the one X display: window tests take turns.
    set_tests_properties(win.${n} PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 600
                         RESOURCE_LOCK display)
endforeach()

# Wine takes its locale from the environment of the first process: the
# start-up test of the ANSI code page once more under one whose is not 1252.
add_test(NAME win.startup_test.cp1251 COMMAND startup_test --gtest_filter=Startup.AnotherAnsiCodePage*)
set_tests_properties(win.startup_test.cp1251 PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 600
                     RESOURCE_LOCK display ENVIRONMENT "LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8")

# Windows benchmarks: each bench/win/*_bench_win.cpp is a program run by hand
# under Wine and reporting its own figures; the suite runs the start-up, F1 and
# Studio import ones once each (--smoke). They may copy the player into quiz executables
# and draw JPEG pictures with stb's header-only writer.
file(GLOB _win_benches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/win/*_bench_win.cpp)
file(GLOB _win_bench_support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/win/support/*.cpp)
find_path(VEXAL_STB_WRITE_INCLUDE stb_image_write.h PATHS /usr/include PATH_SUFFIXES stb NO_CMAKE_FIND_ROOT_PATH)
foreach(b IN LISTS _win_benches)
    get_filename_component(n ${b} NAME_WE)
    add_executable(${n} ${b} ${_win_bench_support} ${VEXAL_RC})
    target_link_libraries(${n} PRIVATE ${VEXAL_WIN_LINK})
    target_include_directories(${n} PRIVATE ${VEXAL_STB_WRITE_INCLUDE} ${PROJECT_SOURCE_DIR}/bench/win)
    target_compile_definitions(${n} PRIVATE VEXAL_PLAYER_EXE="$<TARGET_FILE:vexal>")
    add_dependencies(${n} vexal)
endforeach()
if(TARGET startup_bench_win)
    add_test(NAME win.bench.startup COMMAND startup_bench_win --smoke)
    set_tests_properties(win.bench.startup PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 600
                         RESOURCE_LOCK display)  # its players take the focus
endif()
if(TARGET studio_import_bench_win)
    add_test(NAME win.bench.studio_import COMMAND studio_import_bench_win --smoke)
    set_tests_properties(win.bench.studio_import PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 600
                         RESOURCE_LOCK display)  # its windows and dialogs take the focus
endif()
if(TARGET answer_propagation_bench_win)
    add_test(NAME win.bench.answer_propagation COMMAND answer_propagation_bench_win --smoke)
    set_tests_properties(win.bench.answer_propagation PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 600
                         RESOURCE_LOCK display)  # it moves the focus
endif()

# Raw inflate of the shipped objects against peers built by the same compiler:
# MinGW's zlib (Debian's libz-mingw-w64-dev) and, when scripts/bench.sh has
# fetched its Debian source into VEXAL_PEER_SOURCES, libdeflate (built here
# with its own -O2, as its Makefile does). The suite runs it once (--smoke).
set(VEXAL_PEER_SOURCES "" CACHE PATH "Unpacked Debian sources of benchmark peers (bench/peer_sources.sh)")
find_library(VEXAL_MINGW_ZLIB NAMES libz.a z)
add_executable(inflate_ratio ${PROJECT_SOURCE_DIR}/bench/inflate_ratio.cpp)
target_link_libraries(inflate_ratio PRIVATE ${VEXAL_WIN_LINK})
if(VEXAL_MINGW_ZLIB)
    target_link_libraries(inflate_ratio PRIVATE ${VEXAL_MINGW_ZLIB})
    target_compile_definitions(inflate_ratio PRIVATE VEXAL_PEER_ZLIB=1)
endif()
if(VEXAL_PEER_SOURCES AND EXISTS ${VEXAL_PEER_SOURCES}/libdeflate/libdeflate.h)
    file(GLOB _libdeflate_sources ${VEXAL_PEER_SOURCES}/libdeflate/lib/*.c ${VEXAL_PEER_SOURCES}/libdeflate/lib/x86/*.c)
    add_library(peer_libdeflate STATIC ${_libdeflate_sources})
    target_include_directories(peer_libdeflate PUBLIC ${VEXAL_PEER_SOURCES}/libdeflate)
    target_compile_options(peer_libdeflate PRIVATE -O2 -w)
    target_link_libraries(inflate_ratio PRIVATE peer_libdeflate)
    target_compile_definitions(inflate_ratio PRIVATE VEXAL_PEER_LIBDEFLATE=1)
endif()
# Full PNG decoding against stb_image (Debian's header) and, when fetched, spng.
add_executable(png_ratio ${PROJECT_SOURCE_DIR}/bench/png_ratio.cpp)
target_link_libraries(png_ratio PRIVATE ${VEXAL_WIN_LINK})
target_include_directories(png_ratio PRIVATE ${VEXAL_STB_WRITE_INCLUDE})
if(VEXAL_MINGW_ZLIB AND VEXAL_PEER_SOURCES AND EXISTS ${VEXAL_PEER_SOURCES}/libspng/spng/spng.c)
    add_library(peer_spng STATIC ${VEXAL_PEER_SOURCES}/libspng/spng/spng.c)
    target_include_directories(peer_spng PUBLIC ${VEXAL_PEER_SOURCES}/libspng/spng)
    target_compile_definitions(peer_spng PUBLIC SPNG_STATIC)
    target_compile_options(peer_spng PRIVATE -O2 -w)
    target_link_libraries(peer_spng PUBLIC ${VEXAL_MINGW_ZLIB})
    target_link_libraries(png_ratio PRIVATE peer_spng)
    target_compile_definitions(png_ratio PRIVATE VEXAL_PEER_SPNG=1)
endif()
add_test(NAME win.bench.png_ratio COMMAND png_ratio ${PROJECT_SOURCE_DIR}/docs --smoke)
set_tests_properties(win.bench.png_ratio PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 300)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME win.bench.inflate_ratio
         COMMAND sh -c "'${Python3_EXECUTABLE}' '${PROJECT_SOURCE_DIR}/bench/make_real_corpus.py' --smoke '${PROJECT_SOURCE_DIR}' - \"$0\" && '${PROJECT_BINARY_DIR}/wine-run' \"$1\" \"$0\" --smoke"
                 ${PROJECT_BINARY_DIR}/bench-data/smoke $<TARGET_FILE:inflate_ratio>)
set_tests_properties(win.bench.inflate_ratio PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 300)

# The save soak: bench/save_soak.py kills this saving player again and again
# and checks the answers file after each kill; the suite runs a short round.
add_executable(save_soak_player_win ${PROJECT_SOURCE_DIR}/bench/win/save_soak_player_win.cpp ${VEXAL_RC})
target_link_libraries(save_soak_player_win PRIVATE ${VEXAL_WIN_LINK})
add_test(NAME win.save_soak
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/bench/save_soak.py --wine ${PROJECT_BINARY_DIR}/wine-run
                 --player $<TARGET_FILE:save_soak_player_win> --dir ${PROJECT_BINARY_DIR}/save-soak --kills 40)
set_tests_properties(win.save_soak PROPERTIES FIXTURES_REQUIRED wine LABELS win TIMEOUT 300)

if(EXISTS ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(tools)
endif()


# The web player's browser tests: the samples built by this tree's vexal-pack
# (under Wine) as a web folder, one file and a SCORM package, played in
# Debian's chromium through playwright-core (web/tests/run.sh).
if(TARGET vexal-pack)
    add_test(NAME win.web_page COMMAND ${PROJECT_SOURCE_DIR}/web/tests/run.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(win.web_page PROPERTIES FIXTURES_REQUIRED wine LABELS "win;web" TIMEOUT 300)
endif()
