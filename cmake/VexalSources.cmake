# Source lists by naming rule, so that adding a file needs no edit here:
#   *_win.cpp     Win32 glue, Windows build only
#   *_native.cpp  stand-ins for the Win32 glue, native build only
#   anything else portable logic, both builds
file(GLOB_RECURSE _all_src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
set(VEXAL_PORTABLE_SOURCES "")
set(VEXAL_WIN_SOURCES "")
set(VEXAL_NATIVE_ONLY_SOURCES "")
foreach(f IN LISTS _all_src)
    if(f MATCHES "_win\\.cpp$")
        list(APPEND VEXAL_WIN_SOURCES ${f})
    elseif(f MATCHES "_native\\.cpp$")
        list(APPEND VEXAL_NATIVE_ONLY_SOURCES ${f})
    else()
        list(APPEND VEXAL_PORTABLE_SOURCES ${f})
    endif()
endforeach()
# The program entry lives apart from the library the tests link.
list(FILTER VEXAL_WIN_SOURCES EXCLUDE REGEX "/winmain_win\\.cpp$")

# The package key as a generated source, so any printable value survives quoting.
set(VEXAL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
string(REPLACE "\\" "\\\\" _key_escaped "${VEXAL_PACKAGE_KEY}")
string(REPLACE "\"" "\\\"" _key_escaped "${_key_escaped}")
file(WRITE ${VEXAL_GENERATED_DIR}/package_key_value.cpp.in
"// Generated from the build setting VEXAL_PACKAGE_KEY.\n#include \"quizdata/package_key.h\"\nconst char packageKey[kPackageKeyLength + 1] = \"@_key_escaped@\";\n")
configure_file(${VEXAL_GENERATED_DIR}/package_key_value.cpp.in
               ${VEXAL_GENERATED_DIR}/package_key_value.cpp @ONLY)
list(APPEND VEXAL_PORTABLE_SOURCES ${VEXAL_GENERATED_DIR}/package_key_value.cpp)
