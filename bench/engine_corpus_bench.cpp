// SPDX-License-Identifier: MIT
// Extracts every entry of every corpus archive through the engine, each into a fresh folder, and
// writes one line per entry (archive, index, code, what landed and its CRC-32), so that two
// builds of the engine can be compared entry by entry; prints the time the walk took.
//   bench_engine_corpus_bench [OUTPUT [CORPUS]]   (default: stdout, $QUILLBOX_TESTDATA)
#include "bench/TreeListing.h"
#include "tests/engine/dunzip/decoders/CorpusManifest.h"
#include "tests/engine/dunzip/decoders/EngineSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace dunzip::test;

namespace {

// What an extraction left under dir, in one line.
std::string Landed(const fs::path& dir) {
    std::string out;
    for (const std::string& s : bench::LandedItems(dir))
        out += (out.empty() ? "" : " ") + s;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("QUILLBOX_TESTDATA");
    const fs::path corpus = argc > 2 ? fs::path(argv[2]) : fs::path(env != nullptr ? env : "");
    const std::vector<ManifestRow> rows = CorpusManifest::Load((corpus / "MANIFEST.md").string());
    if (rows.empty()) {
        std::cerr << "no corpus manifest under '" << corpus.string() << "'\n";
        return 2;
    }
    std::ofstream file;
    if (argc > 1)
        file.open(argv[1]);
    std::ostream& out = argc > 1 ? static_cast<std::ostream&>(file) : std::cout;
    const fs::path scratch =
        fs::temp_directory_path() / ("corpus-bench-" + std::to_string(getpid()));
    size_t entries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const ManifestRow& row : rows) {
        const fs::path zip = corpus / row.Folder / row.File;
        if (row.Bomb() || !fs::exists(zip))
            continue;
        const std::string label = row.Folder + "/" + row.File;
        const EngineSession engine(zip.string(), row.Password);
        const Listing listing = engine.List();
        out << label << "\tlist\t" << listing.Code << "\t" << listing.Entries.size() << "\n";
        for (const ListedEntry& e : listing.Entries) {
            const fs::path dest = scratch / std::to_string(++entries);
            fs::create_directories(dest);
            const uint16_t rc = engine.Extract(e.Index, dest.string());
            out << label << "\t" << e.Index << "\t" << rc << "\t" << Landed(dest) << "\n";
            std::error_code ec;
            fs::remove_all(dest, ec);
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::error_code ec;
    fs::remove_all(scratch, ec);
    std::cerr << entries << " entries of " << rows.size() << " rows in " << took.count() << " s\n";
    return 0;
}
