// The Windows DLL's entry point. Windows calls it when the DLL is mapped
// and unmapped, and when threads start and end; the module has nothing to
// set up or tear down, so it only answers TRUE. It stands in for the C
// runtime's DLL start-up, which the module does not link: that start-up
// would run constructors, set up thread-local storage and locks and bring
// imports the module never uses.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

extern "C" BOOL WINAPI quorvel_dll_entry(HINSTANCE /*dll*/, DWORD /*reason*/, LPVOID /*reserved*/) noexcept {
    return TRUE;
}
