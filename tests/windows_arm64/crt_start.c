/* The start-up of the C test programs for Windows arm64, which Debian has
 * no C runtime for (cmake/aarch64-w64-windows-gnu.cmake): msvcrt.dll's own
 * __getmainargs gives argc and argv, and exit() flushes stdio. msvcrt.dll
 * sets itself up when it is loaded. Also __chkstk, which clang calls in
 * functions with frames over a page (SQLite has some) to touch each page of
 * the stack in turn, as compiler-rt's does; x15 holds the size in 16-byte
 * units. And __acrt_iob_func, through which the MinGW-w64 headers reach
 * stdin, stdout and stderr: msvcrt.dll has __iob_func instead. */
#include <stdio.h>

extern int main(int argc, char** argv);
int __getmainargs(int* argc, char*** argv, char*** env, int glob, void* startup);
__declspec(noreturn) void exit(int status);

typedef struct { int newmode; } startup_info;

void quorvel_test_start(void) {
    int argc = 0;
    char** argv = 0;
    char** env = 0;
    startup_info info = {0};
    __getmainargs(&argc, &argv, &env, 0, &info);
    exit(main(argc, argv));
}

/* The headers declare __acrt_iob_func imported from a DLL, so callers reach
 * it through the pointer __imp___acrt_iob_func, which is defined here. */
static FILE* __cdecl iob_at(unsigned index) { return &__iob_func()[index]; }
FILE* (__cdecl* __imp___acrt_iob_func)(unsigned) = iob_at;

__asm__(".text\n"
        ".globl __chkstk\n"
        ".p2align 2\n"
        "__chkstk:\n"
        "    lsl x16, x15, #4\n"
        "    mov x17, sp\n"
        "1:  sub x17, x17, #4096\n"
        "    subs x16, x16, #4096\n"
        "    ldr xzr, [x17]\n"
        "    b.gt 1b\n"
        "    ret\n");
