// SPDX-License-Identifier: MIT
// The engine keeps its state in the one engine object: its library holds no writable static
// but that object and the addresses its forwarding definitions find once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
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
    const std::regex data(R"(^[0-9a-f]+ [bBdD] (.*)$)");
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::smatch match;
        // Only our own scoped names: a sanitizer's own globals have none.
        if (std::regex_match(text, match, data) && match[1].str().find("::") != std::string::npos)
            names.push_back(match[1].str());
    }
    pclose(nm);
    return names;
}

TEST(NoMutableStatics, TheEngineLibraryKeepsItsStateInTheEngine) {
    const char* build = std::getenv("QBX_BINARY_DIR");
    if (build == nullptr)
        GTEST_SKIP() << "QBX_BINARY_DIR not set";
    const std::vector<std::string> names =
        WritableData(std::string(build) + "/engine/dunzip/libdunzip.a");
    ASSERT_FALSE(names.empty()) << "nm found nothing: the check would prove nothing";
    // Allowed: the engine itself, each forwarding definition's address (constant once found),
    // the libraries those name, and what the compiler makes (guard variables, type data and
    // virtual tables, constant but relocated, so written once by the loader).
    const std::regex allowed(R"(^(dunzip::Engine::Instance\(\)::engine|[A-Za-z0-9_]+::real|)"
                             R"(\(anonymous namespace\)::k[A-Z][A-Za-z0-9]*|)"
                             R"((guard variable|typeinfo|typeinfo name|vtable|VTT) for .*)$)");
    for (const std::string& name : names)
        EXPECT_TRUE(std::regex_match(name, allowed)) << "a writable static: " << name;
}

} // namespace
