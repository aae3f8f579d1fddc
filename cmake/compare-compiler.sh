#!/bin/sh
# compare-compiler.sh COMPILER TRIPLE ORIGINAL_COMPILER ARG...
#
# The compiler launcher of the compare's units (cmake/CompareBuilds.cmake):
# compiles with COMPILER for TRIPLE instead of ORIGINAL_COMPILER, with the
# same arguments (the flags, definitions and dependency file that CMake
# gives every unit of the target).
compiler=$1 triple=$2
shift 3
exec "$compiler" --target="$triple" "$@"
