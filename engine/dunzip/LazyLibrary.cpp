// SPDX-License-Identifier: MIT
// Opening a shared library on first use.
#include "LazyLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>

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
    // One handle per library for the process, whichever thread asks first.
    static std::mutex lock;
    static std::unordered_map<std::string, void*> opened;
    const std::lock_guard<std::mutex> hold(lock);
    void*& handle = opened[soname_];
    if (handle == nullptr) {
        // Local: its symbols stay out of the global scope, as they were out of it at the start.
        handle = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            Missing(soname_);
    }
    return handle;
}

void* LazyLibrary::Symbol(const char* name) const {
    void* address = ::dlsym(Handle(), name);
    if (address == nullptr)
        Missing(name);
    return address;
}

} // namespace dunzip
