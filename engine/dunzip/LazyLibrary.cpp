// SPDX-License-Identifier: MIT
// Opening a shared library on first use.
#include "LazyLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace dunzip {

namespace {

[[noreturn]] void Missing(const char* what) {
    // The loader's reason names the library, and the function where one is missing.
    const char* reason = dlerror();
    if (reason)
        std::fprintf(stderr, "error while loading shared libraries: %s\n", reason);
    else
        std::fprintf(stderr, "error while loading shared libraries: %s: not found\n", what);
    std::fflush(stderr);
    ::_exit(127);
}

} // namespace

void* LazyLibrary::Handle() const {
    // The loader keeps one handle per library for the process and hands the same one to every
    // later call, from any thread: no table of ours is needed (each function asks once).
    // Local: its symbols stay out of the global scope, as they were out of it at the start.
    void* handle = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        Missing(soname_);
    return handle;
}

void* LazyLibrary::Symbol(const char* name) const {
    void* address = ::dlsym(Handle(), name);
    if (address == nullptr)
        Missing(name);
    return address;
}

} // namespace dunzip
