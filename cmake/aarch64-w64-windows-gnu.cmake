# Toolchain for the Windows arm64 DLL (preset windows-arm64): clang for
# aarch64-w64-windows-gnu (cmake/clang.cmake), llvm-windres with the
# mingw-w64 headers (mingw-w64-common) for the version resource.
#
# Debian has no C runtime or libgcc for this target, and the DLL needs
# none: it has no C runtime start-up and calls only memchr and strchr. So
# no standard library is linked, and the import libraries are made here,
# at configure time, by llvm-dlltool -m arm64:
#   BUILD/aarch64-w64-windows-gnu/module/libmsvcrt.a  memchr and strchr
#       alone, for the loadable modules: the DLL can import nothing else
#       from msvcrt.dll (it fails to link if it calls anything else)
#   BUILD/aarch64-w64-windows-gnu/lib/libmsvcrt.a, libkernel32.a  every
#       function of msvcrt.dll and kernel32.dll (the names of the x86-64
#       import libraries of Debian's MinGW-w64, the same undecorated names),
#       for the test programs (C only: there is no C++ runtime for this
#       target in Debian; tests/windows_arm64)
# The test programs run under Debian's arm64 Wine in qemu-user
# (scripts/wine-arm64-run.sh, set up by scripts/install-wine-arm64.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(QUORVEL_TARGET_TRIPLE aarch64-w64-windows-gnu)
set(QUORVEL_WINDOWS_TRIPLE ${QUORVEL_TARGET_TRIPLE})
set(import_root ${CMAKE_BINARY_DIR}/${QUORVEL_WINDOWS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${import_root})
set(QUORVEL_MODULE_LINKER_FLAGS "-L${import_root}/module")
set(QUORVEL_SHARED_LINKER_FLAGS "-L${import_root}/module")
set(QUORVEL_EXE_LINKER_FLAGS "-L${import_root}/lib")
include(${CMAKE_CURRENT_LIST_DIR}/clang.cmake)

# The C headers: mingw-w64's, which serve every architecture. The C++
# headers the module includes (cstddef, cstdint, cstring, array, atomic,
# bit, optional, utility: none needs a library) from the libstdc++ of
# Debian's MinGW-w64 for x86-64, the same LLP64 Windows.
set(mingw_headers /usr/share/mingw-w64/include)
set(QUORVEL_MINGW_GCC_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-gcc-dir.cmake)
set(libstdcxx_headers ${QUORVEL_MINGW_GCC_DIR}/include/c++)
# msvcrt.dll's own printf family (no MinGW-w64 replacements: no libmingwex).
set(CMAKE_C_FLAGS_INIT "-isystem ${mingw_headers} -D__USE_MINGW_ANSI_STDIO=0")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${libstdcxx_headers} -isystem ${libstdcxx_headers}/x86_64-w64-mingw32 \
-isystem ${mingw_headers} -D__USE_MINGW_ANSI_STDIO=0")
# The compiler checks compile only: nothing links without the libraries below.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No kernel32, user32, ... by default: each target names what it links.
set(CMAKE_C_STANDARD_LIBRARIES "")
set(CMAKE_CXX_STANDARD_LIBRARIES "")
set(QUORVEL_TESTS_C_ONLY ON)

# The import libraries (above), made once per build folder.
function(quorvel_arm64_import_library dir dll names)
  if(EXISTS ${dir}/lib${dll}.a)
    return()
  endif()
  file(MAKE_DIRECTORY ${dir})
  list(JOIN names "\n    " exports)
  file(WRITE ${dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n    ${exports}\n")
  execute_process(COMMAND ${QUORVEL_DLLTOOL} -m arm64 -d ${dir}/${dll}.def -l ${dir}/lib${dll}.a
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${QUORVEL_DLLTOOL} could not make ${dir}/lib${dll}.a")
  endif()
endfunction()
# The functions that Debian's x86-64 MinGW-w64 import library of a DLL names.
function(quorvel_dll_functions dll out)
  execute_process(COMMAND ${CMAKE_NM} --defined-only /usr/x86_64-w64-mingw32/lib/lib${dll}.a
    OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "no /usr/x86_64-w64-mingw32/lib/lib${dll}.a (scripts/install-deps.sh windows)")
  endif()
  # (Type I: the DLL's own functions; MinGW-w64's replacements, D, are left out.)
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE "^ I " "")
  list(TRANSFORM imports REPLACE "^__imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(SORT imports)
  set(${out} ${imports} PARENT_SCOPE)
endfunction()
if(NOT EXISTS ${import_root}/module/libmsvcrt.a OR NOT EXISTS ${import_root}/lib/libkernel32.a)
  quorvel_arm64_import_library(${import_root}/module msvcrt "memchr;strchr")
  foreach(dll msvcrt kernel32)
    quorvel_dll_functions(${dll} functions)
    quorvel_arm64_import_library(${import_root}/lib ${dll} "${functions}")
  endforeach()
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-arm64-run.sh)
