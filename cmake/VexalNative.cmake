# Native build: the portable logic, its unit tests, fuzz targets and benchmarks.
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(ZLIB REQUIRED)
find_package(PkgConfig QUIET)

set(VEXAL_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
vexal_core_library(vexal_core EXTRA_SOURCES ${VEXAL_NATIVE_ONLY_SOURCES})
vexal_core_library(vexal_core_san EXTRA_SOURCES ${VEXAL_NATIVE_ONLY_SOURCES} OPTIONS ${VEXAL_SAN_FLAGS} -g)

# Libraries that tests and benchmarks compare against; each is optional so a
# partial machine still builds what it can.
set(VEXAL_PEER_LIBS ZLIB::ZLIB)
foreach(lib png deflate isal spng lodepng stb)
    find_library(VEXAL_LIB_${lib} NAMES ${lib})
    if(VEXAL_LIB_${lib})
        list(APPEND VEXAL_PEER_LIBS ${VEXAL_LIB_${lib}})
    endif()
endforeach()
find_path(VEXAL_STB_INCLUDE stb_image.h PATH_SUFFIXES stb)

# vexal_native_test(NAME SOURCES... LIBS...): one gtest program under the
# sanitizers, registered as native.NAME.
function(vexal_native_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vexal_core_san GTest::gtest GTest::gtest_main ${VEXAL_PEER_LIBS})
    target_compile_options(${name} PRIVATE ${VEXAL_SAN_FLAGS} -g)
    target_compile_definitions(${name} PRIVATE
        VEXAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VEXAL_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME native.${name} COMMAND ${name})
    set_tests_properties(native.${name} PROPERTIES LABELS native
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# Unit tests: every tests/native/*_test.cpp is one test program.
file(GLOB _native_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/native/*_test.cpp)
file(GLOB _native_test_support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/native/support/*.cpp)
foreach(t IN LISTS _native_tests)
    get_filename_component(n ${t} NAME_WE)
    vexal_native_test(${n} SOURCES ${t} ${_native_test_support})
    target_include_directories(${n} PRIVATE ${PROJECT_SOURCE_DIR}/tests/native ${PROJECT_SOURCE_DIR}/tests/reference
                               ${VEXAL_STB_INCLUDE})
endforeach()

# Fuzz targets: fuzz/*_fuzz.cpp, libFuzzer with ASan+UBSan (clang only). Each
# runs for VEXAL_FUZZ_SECONDS over its seed corpus fuzz/corpus/<name>; what it
# finds new goes to the build tree, and any crash fails the test.
# vexal_fuzz_test(TARGET NAME SEEDS): makes TARGET a libFuzzer program and runs
# it as fuzz.NAME over the seed corpus SEEDS.
function(vexal_fuzz_test target name seeds)
    target_compile_options(${target} PRIVATE ${VEXAL_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                     ${PROJECT_SOURCE_DIR}/scripts/run-fuzzer.sh $<TARGET_FILE:${target}>
                     ${VEXAL_FUZZ_SECONDS} ${PROJECT_BINARY_DIR}/fuzz-found/${name} ${seeds})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 900)
endfunction()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(VEXAL_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1)
    vexal_core_library(vexal_core_fuzz EXTRA_SOURCES ${VEXAL_NATIVE_ONLY_SOURCES} OPTIONS ${VEXAL_FUZZ_FLAGS})
    file(GLOB _fuzzers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(f IN LISTS _fuzzers)
        get_filename_component(n ${f} NAME_WE)
        string(REGEX REPLACE "_fuzz$" "" corpus ${n})
        add_executable(${n} ${f})
        target_link_libraries(${n} PRIVATE vexal_core_fuzz)
        target_include_directories(${n} PRIVATE ${PROJECT_SOURCE_DIR}/tests/reference)
        vexal_fuzz_test(${n} ${corpus} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${corpus})
    endforeach()
endif()

# Benchmarks: bench/*_bench.cpp, Google Benchmark, optimised, no sanitizers.
if(benchmark_FOUND)
    file(GLOB _benches CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_bench.cpp)
    foreach(b IN LISTS _benches)
        get_filename_component(n ${b} NAME_WE)
        add_executable(${n} ${b})
        target_link_libraries(${n} PRIVATE vexal_core benchmark::benchmark ${VEXAL_PEER_LIBS})
        target_include_directories(${n} PRIVATE ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/tests/reference
                                   ${VEXAL_STB_INCLUDE})
        target_compile_definitions(${n} PRIVATE VEXAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                   VEXAL_BENCH_DATA_DIR="${PROJECT_BINARY_DIR}/bench-data")
        # A short run in the suite proves each benchmark still works; the figures
        # come from scripts/bench.sh.
        add_test(NAME bench.${n} COMMAND ${n} --benchmark_min_time=0.01 --benchmark_repetitions=1)
        set_tests_properties(bench.${n} PROPERTIES LABELS bench)
    endforeach()
endif()

# Raw inflate against every peer found, the same program as the Windows build's.
add_executable(inflate_ratio ${PROJECT_SOURCE_DIR}/bench/inflate_ratio.cpp)
target_link_libraries(inflate_ratio PRIVATE vexal_core ZLIB::ZLIB)
target_compile_definitions(inflate_ratio PRIVATE VEXAL_PEER_ZLIB=1)
foreach(peer deflate isal)
    if(VEXAL_LIB_${peer})
        string(TOUPPER ${peer} _p)
        string(REPLACE DEFLATE LIBDEFLATE _p ${_p})
        target_link_libraries(inflate_ratio PRIVATE ${VEXAL_LIB_${peer}})
        target_compile_definitions(inflate_ratio PRIVATE VEXAL_PEER_${_p}=1)
    endif()
endforeach()
add_test(NAME bench.inflate_ratio
         COMMAND sh -c "python3 '${PROJECT_SOURCE_DIR}/bench/make_real_corpus.py' --smoke '${PROJECT_SOURCE_DIR}' - \"$0\" && \"$1\" \"$0\" --smoke"
                 ${PROJECT_BINARY_DIR}/bench-data/smoke $<TARGET_FILE:inflate_ratio>)
set_tests_properties(bench.inflate_ratio PROPERTIES LABELS bench)

# Full PNG decoding against stb_image and spng, the same program as the Windows build's.
add_executable(png_ratio ${PROJECT_SOURCE_DIR}/bench/png_ratio.cpp)
target_link_libraries(png_ratio PRIVATE vexal_core)
target_include_directories(png_ratio PRIVATE ${VEXAL_STB_INCLUDE})
if(VEXAL_LIB_spng)
    target_link_libraries(png_ratio PRIVATE ${VEXAL_LIB_spng} ZLIB::ZLIB)
    target_compile_definitions(png_ratio PRIVATE VEXAL_PEER_SPNG=1)
endif()
add_test(NAME bench.png_ratio COMMAND png_ratio ${PROJECT_SOURCE_DIR}/docs --smoke)
set_tests_properties(bench.png_ratio PROPERTIES LABELS bench)

if(EXISTS ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(tools)
endif()

# The package key setting refuses any length but 21 at configuration.
add_test(NAME native.package_key_setting
         COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${PROJECT_BINARY_DIR}/key-check -G Ninja
                 -DVEXAL_PACKAGE_KEY=twenty-characters-ok)
set_tests_properties(native.package_key_setting PROPERTIES LABELS native
    PASS_REGULAR_EXPRESSION "VEXAL_PACKAGE_KEY must be exactly 21 characters; \"twenty-characters-ok\" has 20")

# The includes run one way (portable logic below, window code above); a small
# tree that breaks both rules proves the check can fail.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
    add_test(NAME native.layering COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-layers.py ${PROJECT_SOURCE_DIR}/src)
    add_test(NAME native.layering_refuses COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check-layers.py
             ${PROJECT_SOURCE_DIR}/tests/data/layering-wrong/src)
    set_tests_properties(native.layering native.layering_refuses PROPERTIES LABELS native)
    set_tests_properties(native.layering_refuses PROPERTIES PASS_REGULAR_EXPRESSION "4 include\\(s\\) against the layering")
endif()

# The web engine held to the native build (tests/web, node's own test runner):
# the native verdicts of a corpus and the native reading of each example's
# packages, whole and damaged, compared with what engine.js gives.
find_program(VEXAL_NODE NAMES node nodejs REQUIRED)
add_executable(verdict_corpus ${PROJECT_SOURCE_DIR}/tests/web/verdict_corpus.cpp)
target_link_libraries(verdict_corpus PRIVATE vexal_core_san)
add_executable(package_probe ${PROJECT_SOURCE_DIR}/tests/web/package_probe.cpp)
target_link_libraries(package_probe PRIVATE vexal_pack_san vexal_core_san)
foreach(t verdict_corpus package_probe)
    target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests/reference)
    target_compile_options(${t} PRIVATE ${VEXAL_SAN_FLAGS} -g)
    target_link_options(${t} PRIVATE ${VEXAL_SAN_FLAGS})
endforeach()
add_test(NAME native.web_engine COMMAND ${VEXAL_NODE} --test ${PROJECT_SOURCE_DIR}/tests/web/)
set_tests_properties(native.web_engine PROPERTIES LABELS native ENVIRONMENT
    "VEXAL_ENGINE_JS=${VEXAL_ENGINE_JS};VEXAL_VERDICT_CORPUS=$<TARGET_FILE:verdict_corpus>;VEXAL_PACKAGE_PROBE=$<TARGET_FILE:package_probe>;VEXAL_MAKE_WEB_BUNDLE=$<TARGET_FILE:make_web_bundle>;VEXAL_SOURCE_DIR=${PROJECT_SOURCE_DIR};VEXAL_WEB_TEST_DIR=${PROJECT_BINARY_DIR}/web-test")

# The web forms made natively by the same code as vexal-pack, and the SCORM
# package's manifest validated against the SCORM 1.2 schemas.
add_executable(make_web_bundle ${PROJECT_SOURCE_DIR}/tests/web/make_web_bundle.cpp)
target_link_libraries(make_web_bundle PRIVATE vexal_pack_san vexal_core_san)
target_compile_options(make_web_bundle PRIVATE ${VEXAL_SAN_FLAGS} -g)
target_link_options(make_web_bundle PRIVATE ${VEXAL_SAN_FLAGS})
add_test(NAME native.scorm_package
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/web/scorm_package_test.sh $<TARGET_FILE:make_web_bundle>
                 ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/scorm-test)
set_tests_properties(native.scorm_package PROPERTIES LABELS native TIMEOUT 300)

# A short run of the web engine's benchmark proves it still works; the figures
# come from scripts/bench.sh.
if(TARGET answer_checker_bench)
    add_test(NAME bench.web_engine_bench
             COMMAND ${VEXAL_NODE} ${PROJECT_SOURCE_DIR}/bench/web_engine_bench.js ${VEXAL_ENGINE_JS}
                     $<TARGET_FILE:answer_checker_bench> --quick)
    set_tests_properties(bench.web_engine_bench PROPERTIES LABELS bench)
endif()
