// SPDX-License-Identifier: MIT
// A shared library opened when one of its functions is first called, not at the program's start.
#pragma once

namespace dunzip {

// The codec and crypto libraries only an archive's entries need: a start that reads no entry
// neither maps them nor resolves their symbols. The engine calls them by their own names through
// forwarding definitions (LazyCrypto.cpp, LazyCodecs.cpp), each resolving its function here once.
class LazyLibrary {
public:
    // soname: the library's file name as the dynamic loader looks it up ("libbz2.so.1.0").
    explicit constexpr LazyLibrary(const char* soname) : soname_(soname) {}

    // The address of the library's function name, opening the library on the first call. A
    // library or function that cannot be found ends the process with status 127 and the loader's
    // reason on standard error, as a missing library would have ended its start.
    void* Symbol(const char* name) const;

private:
    void* Handle() const;

    const char* soname_;
};

// Function of type Fn named name in library, found once.
template <typename Fn> Fn LazySymbol(const LazyLibrary& library, const char* name) {
    return reinterpret_cast<Fn>(library.Symbol(name));
}

} // namespace dunzip

// The body of a forwarding definition of function in library: finds the real function once, then
// calls it with the arguments that follow. The address is a constant once found (the language
// makes its first finding safe from any thread); it is the only static of the engine.
#define DUNZIP_FORWARD(library, function, ...)                                                     \
    static const auto real = ::dunzip::LazySymbol<decltype(&function)>(library, #function);        \
    return real(__VA_ARGS__)
