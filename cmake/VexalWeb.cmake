# The engine of the web form: the portable checker and package reader compiled
# to WebAssembly by clang (wasm32-wasi, Debian's wasi-libc) and wrapped into
# engine.js, a classic script with the module inside as base64. Built by both
# presets: natively for the Node tests, in the Windows build for vexal-pack.
# Bulk memory and SIMD (every current browser has them) make the checker's
# copies and clears single instructions: twice as fast a verdict.
find_program(VEXAL_WASM_CXX NAMES clang++ clang++-14 REQUIRED)
find_program(VEXAL_PYTHON NAMES python3 REQUIRED)
set(VEXAL_WASI_LIBC /usr/lib/wasm32-wasi/libc.a)
if(NOT EXISTS ${VEXAL_WASI_LIBC})
    message(FATAL_ERROR "The web engine needs Debian's wasi-libc and clang's wasm32 runtime: run scripts/deps.sh.")
endif()

set(VEXAL_ENGINE_SOURCES
    ${PROJECT_SOURCE_DIR}/web/engine/engine_exports.cpp
    ${PROJECT_SOURCE_DIR}/src/evaluation/answer_checker.cpp
    ${PROJECT_SOURCE_DIR}/src/evaluation/typed_text.cpp
    ${PROJECT_SOURCE_DIR}/src/quizdata/package_reader.cpp
    ${PROJECT_SOURCE_DIR}/src/quizdata/lzw_decoder.cpp
    ${PROJECT_SOURCE_DIR}/src/quizdata/quiz.cpp
    ${PROJECT_SOURCE_DIR}/src/quizdata/quiz_gdi_native.cpp
    ${PROJECT_SOURCE_DIR}/src/quizdata/credit_block.cpp
    ${VEXAL_GENERATED_DIR}/package_key_value.cpp)
file(GLOB _engine_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/evaluation/*.h ${PROJECT_SOURCE_DIR}/src/quizdata/*.h)

set(VEXAL_ENGINE_WASM ${PROJECT_BINARY_DIR}/web/engine.wasm)
set(VEXAL_ENGINE_JS ${PROJECT_BINARY_DIR}/web/engine.js)
add_custom_command(OUTPUT ${VEXAL_ENGINE_WASM}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/web
    COMMAND ${VEXAL_WASM_CXX} --target=wasm32-wasi -mexec-model=reactor -std=c++17 -O2 -mbulk-memory -msimd128
            -fno-exceptions -fno-rtti ${VEXAL_WARNINGS} -Werror -I${PROJECT_SOURCE_DIR}/src
            ${VEXAL_ENGINE_SOURCES} -o ${VEXAL_ENGINE_WASM} -Wl,--strip-all
    DEPENDS ${VEXAL_ENGINE_SOURCES} ${_engine_headers}
    COMMENT "Compiling the web engine to WebAssembly"
    VERBATIM)
add_custom_command(OUTPUT ${VEXAL_ENGINE_JS}
    COMMAND ${VEXAL_PYTHON} ${PROJECT_SOURCE_DIR}/web/engine/make_engine_js.py ${VEXAL_ENGINE_WASM}
            ${PROJECT_SOURCE_DIR}/web/engine/engine.js.in ${VEXAL_ENGINE_JS}
    DEPENDS ${VEXAL_ENGINE_WASM} ${PROJECT_SOURCE_DIR}/web/engine/engine.js.in
            ${PROJECT_SOURCE_DIR}/web/engine/make_engine_js.py
    COMMENT "Writing engine.js"
    VERBATIM)
add_custom_target(web_engine ALL DEPENDS ${VEXAL_ENGINE_JS})

# The page's files (web/page) and engine.js, carried inside vexal-pack and the
# Studio as a generated source of the authoring library.
file(GLOB VEXAL_WEB_PAGE_FILES LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/page/*)
set(VEXAL_WEB_PAGE_SOURCE ${VEXAL_GENERATED_DIR}/web_page_files.cpp)
add_custom_command(OUTPUT ${VEXAL_WEB_PAGE_SOURCE}
    COMMAND ${VEXAL_PYTHON} ${PROJECT_SOURCE_DIR}/web/engine/embed_files.py ${VEXAL_WEB_PAGE_SOURCE}
            ${VEXAL_WEB_PAGE_FILES} ${VEXAL_ENGINE_JS}
    DEPENDS ${VEXAL_WEB_PAGE_FILES} ${VEXAL_ENGINE_JS} ${PROJECT_SOURCE_DIR}/web/engine/embed_files.py
    COMMENT "Putting the web page's files into the authoring tools"
    VERBATIM)
add_custom_target(web_page_files DEPENDS ${VEXAL_WEB_PAGE_SOURCE})
