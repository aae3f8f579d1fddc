# quorvel_build_manifest(TARGET): build/PRESET/build-manifest.txt, the facts
# of this build that packaging needs, as this build knows them, so that no
# script derives them again:
#
#   version    project(VERSION)
#   module     the loadable module's file name (TARGET's)
#   processor  CMAKE_SYSTEM_PROCESSOR
#   triple     the target's triplet: on Linux the multiarch directory the
#              compiler's libraries are in (Debian's, whichever compiler
#              names the target otherwise), else the compiler's target
#   strip      the command that strips the module for shipping: the
#              toolchain's strip, with Debian's dh_strip options on ELF
#   file       what file(1) says of the module (a grep pattern), which the
#              package checks expect
#
# One "key=value" line each, values on one line; packaging/platforms.sh
# reads them beside the columns of packaging/platforms.tsv.
function(quorvel_build_manifest target)
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "no strip program found for this toolchain (CMAKE_STRIP)")
  endif()
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(triple ${CMAKE_LIBRARY_ARCHITECTURE})
  else()
    set(target_flag)
    if(CMAKE_CXX_COMPILER_TARGET)
      set(target_flag --target=${CMAKE_CXX_COMPILER_TARGET})
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${target_flag} -dumpmachine
      OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()

  if(WIN32)
    set(strip_options --strip-unneeded)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(format "PE32 executable (DLL)")
    else()
      set(format "PE32+ executable (DLL)")
    endif()
    set(file_machines x86_64 "x86-64" i686 "Intel 80386" aarch64 "Aarch64" ARM64 "Aarch64")
    set(pattern_join ".*")
  else()
    set(strip_options --strip-unneeded --remove-section=.comment --remove-section=.note)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(format "ELF 32-bit LSB shared object")
    else()
      set(format "ELF 64-bit LSB shared object")
    endif()
    set(file_machines x86_64 "x86-64" i686 "Intel 80386" aarch64 "ARM aarch64" armv7l "ARM, EABI5")
    set(pattern_join ", ")
  endif()
  list(FIND file_machines ${CMAKE_SYSTEM_PROCESSOR} at)
  if(at LESS 0)
    message(FATAL_ERROR "no file(1) name for the processor ${CMAKE_SYSTEM_PROCESSOR}: add it here")
  endif()
  math(EXPR at "${at} + 1")
  list(GET file_machines ${at} machine)
  list(JOIN strip_options " " strip_options)

  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/build-manifest.txt CONTENT
"version=${PROJECT_VERSION}
module=$<TARGET_FILE_NAME:${target}>
processor=${CMAKE_SYSTEM_PROCESSOR}
triple=${triple}
strip=${CMAKE_STRIP} ${strip_options}
file=${format}${pattern_join}${machine}
")
endfunction()
