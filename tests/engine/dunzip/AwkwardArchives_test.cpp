// SPDX-License-Identifier: MIT
// Archives that are not laid out the plain way: stubs in front, overlapping entries, zip bombs,
// methods and encryption no decoder handles, too little room at the destination.
#include "engine/dunzip/support/EngineHarness.h"

#include <gtest/gtest.h>

using namespace dunzip::test;

namespace {

uint16_t ExtractEvery(EngineHarness& engine, const std::string& zip, const std::string& dest,
                      std::vector<uint16_t>* codes = nullptr) {
    std::vector<Item> items;
    if (const uint16_t rc = engine.List(zip, items); rc != 0)
        return rc;
    uint16_t worst = 0;
    for (const Item& item : items) {
        const uint16_t rc = engine.Extract(zip, item.Index, dest);
        if (codes != nullptr)
            codes->push_back(rc);
        worst = std::max(worst, rc);
    }
    return worst;
}

} // namespace

TEST(AwkwardArchives, StubInFrontWithOffsetsNotAdjusted) {
    TempDir dir;
    ASSERT_TRUE(Craft("prefixed", dir / "p.zip"));
    EngineHarness engine;
    std::vector<Item> items;
    ASSERT_EQ(engine.List(dir / "p.zip", items), 0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(ExtractEvery(engine, dir / "p.zip", dir / "out"), 0);
    EXPECT_EQ(ReadFile(dir / "out/inside.txt"), [] {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += "stub test ";
        return s;
    }());
    EXPECT_EQ(ReadFile(dir / "out/second.txt"), "second");
}

TEST(AwkwardArchives, StubInFrontWithOffsetsAdjusted) {
    TempDir dir;
    WriteFile(dir / "a.txt", "adjusted");
    ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) +
                      " && zip -q plain.zip a.txt && (printf "
                      "'#!/bin/sh\\nexit 0\\n'; head -c 5000 /dev/zero; cat plain.zip) > sfx.zip "
                      "&& zip -q -A sfx.zip"));
    EngineHarness engine;
    EXPECT_EQ(ExtractEvery(engine, dir / "sfx.zip", dir / "out"), 0);
    EXPECT_EQ(ReadFile(dir / "out/a.txt"), "adjusted");
}

TEST(AwkwardArchives, CorpusStubsAndPadding) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    for (const char* name : {"hostile/go-test-prefix.zip", "hostile/la-sfx-prefixed.zip",
                             "hostile/lz-junk-at-start.zip", "hostile/cc-data-before-zip.zip",
                             "hostile/la-padded1.zip", "conformance/la-test_compat_zip_4.zip"}) {
        TempDir dir;
        EngineHarness engine;
        EXPECT_EQ(ExtractEvery(engine, data + "/" + name, dir.Path()), 0) << name;
        EXPECT_FALSE(Tree(dir.Path()).empty()) << name;
    }
}

TEST(AwkwardArchives, OverlappingEntriesAreRefusedBeforeWriting) {
    TempDir dir;
    ASSERT_TRUE(Craft("overlap", dir / "o.zip"));
    EngineHarness engine;
    std::vector<uint16_t> codes;
    ExtractEvery(engine, dir / "o.zip", dir / "out", &codes);
    EXPECT_EQ(codes, (std::vector<uint16_t>{3, 3}));
    ASSERT_EQ(engine.OfKind(12).size(), 2u);
    EXPECT_EQ(engine.OfKind(12)[0].Text.rfind("one.txt", 0), 0u);
    EXPECT_FALSE(Exists(dir / "out"));
}

namespace {

struct BombRun {
    std::string Zip, Dest;
    uint16_t Expected;
};

// Exits 0 when every entry was refused with the expected code and nothing was written.
int ExtractBomb(void* context) {
    auto* run = static_cast<BombRun*>(context);
    EngineHarness engine;
    std::vector<Item> items;
    if (engine.List(run->Zip, items) != 0 || items.empty())
        return 1;
    for (const Item& item : items) {
        if (engine.Extract(run->Zip, item.Index, run->Dest) != run->Expected)
            return 2;
    }
    return Tree(run->Dest).empty() ? 0 : 3;
}

} // namespace

TEST(AwkwardArchives, CorpusZipBombsAreRefusedUnderAFileSizeLimit) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    TempDir dir;
    // The limit proves the refusal: an engine that tried would fail to write, not fill the disk.
    BombRun overlap{data + "/hostile/kd2-zbsm-overlap-bomb-5.46GB.zip", dir / "a", 3};
    EXPECT_EQ(RunLimited(16 * 1024 * 1024, &ExtractBomb, &overlap), 0);
    BombRun ratio{data + "/hostile/kd2-zipbomb-ratio-1GB.zip", dir / "b", 50};
    EXPECT_EQ(RunLimited(16 * 1024 * 1024, &ExtractBomb, &ratio), 0);
    for (const std::string& path : Tree(dir.Path()))
        EXPECT_TRUE(path == "a" || path == "b") << path; // at most the empty destinations
}

TEST(AwkwardArchives, MethodsNoDecoderKnowsEndIn42NamingTheEntry) {
    TempDir dir;
    ASSERT_TRUE(Craft("methods", dir / "m.zip"));
    EngineHarness engine;
    std::vector<uint16_t> codes;
    ExtractEvery(engine, dir / "m.zip", dir / "out", &codes);
    EXPECT_EQ(codes, (std::vector<uint16_t>{42, 42, 0}));
    const auto warnings = engine.OfKind(12);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].Text.rfind("token.txt\n", 0), 0u);
    EXPECT_NE(warnings[0].Text.find("method 7"), std::string::npos);
    EXPECT_EQ(warnings[1].Text.rfind("wavpack.txt\n", 0), 0u);
    EXPECT_NE(warnings[1].Text.find("WavPack"), std::string::npos);
    EXPECT_EQ(Tree(dir / "out"), std::vector<std::string>{"plain.txt"});
}

TEST(AwkwardArchives, CorpusTokenizeEndsIn42) {
    const std::string data = TestData();
    if (data.empty())
        GTEST_SKIP() << "QUILLBOX_TESTDATA not present";
    const std::string name = data + "/legacy/cc-moby-tokenized.zip";
    TempDir dir;
    EngineHarness engine;
    EXPECT_EQ(engine.Extract(name, 0, dir.Path()), 42);
    const auto warnings = engine.OfKind(12);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].Text.find("tokenize"), std::string::npos) << warnings[0].Text;
    EXPECT_TRUE(Tree(dir.Path()).empty());
}
