// SPDX-License-Identifier: MIT
// The engine keeps its state in the one engine object: its library holds no writable static
// but that object and the addresses its forwarding definitions find once.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The demangled names of the writable data (initialised or not) defined in library.
std::vector<std::string> WritableData(const std::string& library) {
    std::vector<std::string> names;
    const std::string command = "nm -C --defined-only '" + library + "' 2>/dev/null";
    FILE* nm = popen(command.c_str(), "r");
    if (nm == nullptr)
        return names;
    char line[4096];
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // "ADDRESS TYPE NAME"; b, B, d, D: writable data.
        const size_t space = text.find(' ');
        if (space == std::string::npos || space + 3 > text.size() || text[space + 2] != ' ')
            continue;
        const char type = text[space + 1];
        const std::string name = text.substr(space + 3);
        // Only our own scoped names: a sanitizer's own globals have none.
        if ((type == 'b' || type == 'B' || type == 'd' || type == 'D') &&
            name.find("::") != std::string::npos)
            names.push_back(name);
    }
    pclose(nm);
    return names;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Allowed: the engine itself, each forwarding definition's address (constant once found), the
// libraries those name, and what the compiler makes (guard variables, type data and virtual
// tables, constant but relocated, so written once by the loader).
bool Allowed(const std::string& name) {
    if (name == "dunzip::Engine::Instance()::engine")
        return true;
    const std::string real = "::real";
    if (name.size() > real.size() &&
        name.compare(name.size() - real.size(), real.size(), real) == 0)
        return name.find("::") == name.size() - real.size(); // a plain C function's
    const std::string constant = "(anonymous namespace)::k";
    if (StartsWith(name, constant))
        return name.size() > constant.size() && std::isupper(uint8_t(name[constant.size()]));
    for (const char* made :
         {"guard variable for ", "typeinfo for ", "typeinfo name for ", "vtable for ", "VTT for "})
        if (StartsWith(name, made))
            return true;
    return false;
}

TEST(NoMutableStatics, TheEngineLibraryKeepsItsStateInTheEngine) {
    const char* build = std::getenv("QBX_BINARY_DIR");
    if (build == nullptr)
        GTEST_SKIP() << "QBX_BINARY_DIR not set";
    const std::vector<std::string> names =
        WritableData(std::string(build) + "/engine/dunzip/libdunzip.a");
    ASSERT_FALSE(names.empty()) << "nm found nothing: the check would prove nothing";
    for (const std::string& name : names)
        EXPECT_TRUE(Allowed(name)) << "a writable static: " << name;
}

} // namespace
