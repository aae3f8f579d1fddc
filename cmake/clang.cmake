# The toolchain of every build: clang, lld and the LLVM tools of the one
# release cmake/llvm.version names. The native presets use this file as
# their toolchain; each cross toolchain file sets CMAKE_SYSTEM_NAME,
# CMAKE_SYSTEM_PROCESSOR, QUORVEL_TARGET_TRIPLE and CMAKE_FIND_ROOT_PATH
# (the target's root), and the link options of its own,
# QUORVEL_{EXE,SHARED,MODULE}_LINKER_FLAGS, then includes it. (CMake reads a
# toolchain file more than once: every setting here is made whole, never
# appended to.)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/llvm.version QUORVEL_LLVM_VERSION REGEX "^[0-9]+$")
set(llvm -${QUORVEL_LLVM_VERSION})

set(CMAKE_C_COMPILER clang${llvm})
set(CMAKE_CXX_COMPILER clang++${llvm})
if(QUORVEL_TARGET_TRIPLE)
  set(CMAKE_C_COMPILER_TARGET ${QUORVEL_TARGET_TRIPLE})
  set(CMAKE_CXX_COMPILER_TARGET ${QUORVEL_TARGET_TRIPLE})
endif()
foreach(tool ar ranlib nm objdump readelf strip)
  string(TOUPPER ${tool} name)
  set(CMAKE_${name} llvm-${tool}${llvm} CACHE FILEPATH "")
endforeach()

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "wasm32")
  set(QUORVEL_WASM_LD wasm-ld${llvm} CACHE FILEPATH "The WebAssembly linker")
else()
  # lld, not the system's ld, for every link.
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "--ld-path=ld.lld${llvm} ${QUORVEL_${kind}_LINKER_FLAGS}")
  endforeach()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(CMAKE_RC_COMPILER llvm-windres${llvm})
  set(CMAKE_RC_FLAGS_INIT "--target=${QUORVEL_TARGET_TRIPLE} -I/usr/share/mingw-w64/include")
  set(QUORVEL_DLLTOOL llvm-dlltool${llvm})
endif()

if(CMAKE_SYSTEM_NAME)
  # A cross build: programs are the build machine's, and libraries, headers
  # and packages come from the target's root alone, so that nothing of the
  # build machine's own is linked in.
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()
