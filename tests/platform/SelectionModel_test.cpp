// SPDX-License-Identifier: MIT
// Tests of the list selection model: flags, counter, ranges, caret and anchor across edits.
#include "platform/SelectionModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Rows = std::vector<int>;

// A model of n rows with the given rows selected, caret and anchor, and the change mark clear.
SelectionModel Make(int n, const Rows& selected, int caret = -1, int anchor = -1) {
    SelectionModel m(n);
    for (int r : selected)
        m.SetSelected(r, true);
    m.SetCaret(caret);
    m.SetAnchor(anchor);
    m.ClearChanged();
    return m;
}

// Whether the counter agrees with the flags, read one row at a time.
void ExpectCounterMatchesFlags(const SelectionModel& m) {
    int flags = 0;
    for (int r = 0; r < m.RowCount(); ++r)
        flags += m.IsSelected(r);
    EXPECT_EQ(m.SelectedCount(), flags);
    EXPECT_EQ(m.SelectedCount(), int(m.SelectedRows().size()));
}

// Every table row is shown by its name.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// ---- empty model ----

TEST(SelectionModel, EmptyModelHasNothingToChange) {
    SelectionModel m;
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_EQ(m.SelectedCount(), 0);
    EXPECT_EQ(m.Caret(), -1);
    EXPECT_EQ(m.Anchor(), -1);
    EXPECT_FALSE(m.IsSelected(0));
    EXPECT_FALSE(m.SetSelected(0, true));
    EXPECT_FALSE(m.Toggle(0));
    EXPECT_FALSE(m.SetRange(0, 10, true));
    EXPECT_FALSE(m.SetRange(INT_MIN, INT_MAX, true));
    EXPECT_FALSE(m.Invert());
    EXPECT_FALSE(m.SelectAlone(0));
    EXPECT_FALSE(m.SelectAnchorRange(0, false, true));
    EXPECT_FALSE(m.SetCaret(0));
    EXPECT_FALSE(m.SetAnchor(0));
    EXPECT_FALSE(m.DeleteRow(0));
    EXPECT_TRUE(m.SelectedRows().empty());
    EXPECT_EQ(m.Anchor(), -1);
    EXPECT_FALSE(m.Changed());
    EXPECT_EQ(SelectionModel(-5).RowCount(), 0);
}

// ---- single rows out of range ----

using Model = SelectionModel&;

struct OutOfRangeCase {
    const char* name;
    std::function<bool(Model)> op;
};

class SelectionModelOutOfRange : public testing::TestWithParam<OutOfRangeCase> {};

TEST_P(SelectionModelOutOfRange, ChangesNothing) {
    SelectionModel m = Make(5, {1, 3}, 2, 1);
    EXPECT_FALSE(GetParam().op(m));
    EXPECT_EQ(m.RowCount(), 5);
    EXPECT_EQ(m.SelectedRows(), Rows({1, 3}));
    EXPECT_EQ(m.SelectedCount(), 2);
    EXPECT_EQ(m.Caret(), 2);
    EXPECT_EQ(m.Anchor(), 1);
    EXPECT_FALSE(m.Changed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionModelOutOfRange,
    testing::Values(
        OutOfRangeCase{"select -1", [](Model m) { return m.SetSelected(-1, true); }},
        OutOfRangeCase{"select past end", [](Model m) { return m.SetSelected(5, true); }},
        OutOfRangeCase{"deselect past end", [](Model m) { return m.SetSelected(INT_MAX, false); }},
        OutOfRangeCase{"toggle -1", [](Model m) { return m.Toggle(-1); }},
        OutOfRangeCase{"toggle past end", [](Model m) { return m.Toggle(5); }},
        OutOfRangeCase{"range above rows", [](Model m) { return m.SetRange(5, 9, true); }},
        OutOfRangeCase{"range below rows", [](Model m) { return m.SetRange(-9, -1, true); }},
        OutOfRangeCase{"anchor range past end",
                       [](Model m) { return m.SelectAnchorRange(5, false, true); }},
        OutOfRangeCase{"anchor range -1",
                       [](Model m) { return m.SelectAnchorRange(-1, true, true); }},
        OutOfRangeCase{"caret -2", [](Model m) { return m.SetCaret(-2); }},
        OutOfRangeCase{"caret past end", [](Model m) { return m.SetCaret(5); }},
        OutOfRangeCase{"anchor past end", [](Model m) { return m.SetAnchor(5); }},
        OutOfRangeCase{"delete -1", [](Model m) { return m.DeleteRow(-1); }},
        OutOfRangeCase{"delete past end", [](Model m) { return m.DeleteRow(5); }}));

// ---- one row ----

TEST(SelectionModel, SingleRowChangesReportOnlyRealChanges) {
    SelectionModel m(4);
    EXPECT_TRUE(m.SetSelected(2, true));
    EXPECT_TRUE(m.Changed());
    m.ClearChanged();
    EXPECT_FALSE(m.SetSelected(2, true));  // already on
    EXPECT_FALSE(m.SetSelected(1, false)); // already off
    EXPECT_FALSE(m.Changed());
    EXPECT_TRUE(m.Toggle(0));
    EXPECT_TRUE(m.Toggle(2));
    EXPECT_EQ(m.SelectedRows(), Rows({0}));
    EXPECT_EQ(m.SelectedCount(), 1);
    EXPECT_TRUE(m.Changed());
}

TEST(SelectionModel, CaretAndAnchorMovesLeaveTheMarkAlone) {
    SelectionModel m(4);
    EXPECT_TRUE(m.SetCaret(3));
    EXPECT_TRUE(m.SetAnchor(0));
    EXPECT_EQ(m.Caret(), 3);
    EXPECT_EQ(m.Anchor(), 0);
    EXPECT_TRUE(m.SetCaret(-1));
    EXPECT_TRUE(m.SetAnchor(-1));
    EXPECT_EQ(m.Caret(), -1);
    EXPECT_EQ(m.Anchor(), -1);
    m.InsertRow(0);
    EXPECT_TRUE(m.DeleteRow(0));
    EXPECT_FALSE(m.Changed());
    EXPECT_EQ(m.SelectedCount(), 0);
}

// ---- ranges ----

struct RangeCase {
    const char* name;
    Rows before;
    int first;
    int last;
    bool on;
    Rows after;
    bool changed;
};

class SelectionModelRange : public testing::TestWithParam<RangeCase> {};

TEST_P(SelectionModelRange, SetsInclusiveClippedRangeInEitherOrder) {
    const RangeCase& c = GetParam();
    SelectionModel m = Make(10, c.before);
    EXPECT_EQ(m.SetRange(c.first, c.last, c.on), c.changed);
    EXPECT_EQ(m.SelectedRows(), c.after);
    EXPECT_EQ(m.Changed(), c.changed);
    ExpectCounterMatchesFlags(m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionModelRange,
    testing::Values(
        RangeCase{"forward", {}, 2, 4, true, {2, 3, 4}, true},
        RangeCase{"reversed", {}, 4, 2, true, {2, 3, 4}, true},
        RangeCase{"one row", {}, 7, 7, true, {7}, true},
        RangeCase{"clipped at the end", {}, 8, 60, true, {8, 9}, true},
        RangeCase{"clipped at the start", {}, -5, 1, true, {0, 1}, true},
        RangeCase{
            "whole and beyond", {}, INT_MIN, INT_MAX, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
        RangeCase{"adds to what is there", {0, 9}, 3, 4, true, {0, 3, 4, 9}, true},
        RangeCase{"overlapping selected rows", {3, 5}, 3, 6, true, {3, 4, 5, 6}, true},
        RangeCase{"already all on", {2, 3, 4}, 4, 2, true, {2, 3, 4}, false},
        RangeCase{"deselects part", {1, 2, 3, 8}, 0, 2, false, {3, 8}, true},
        RangeCase{"deselects clipped", {8, 9}, 9, 20, false, {8}, true},
        RangeCase{"already all off", {0, 9}, 1, 8, false, {0, 9}, false}));

// ---- invert ----

TEST(SelectionModel, InvertFlipsEveryRowAndKeepsTheCounter) {
    SelectionModel m = Make(7, {0, 3, 4});
    EXPECT_TRUE(m.Invert());
    EXPECT_EQ(m.SelectedRows(), Rows({1, 2, 5, 6}));
    ExpectCounterMatchesFlags(m);
    EXPECT_TRUE(m.Changed());
    EXPECT_TRUE(m.Invert());
    EXPECT_EQ(m.SelectedRows(), Rows({0, 3, 4}));
    m.SetRange(0, 6, true);
    m.Invert();
    EXPECT_EQ(m.SelectedCount(), 0);
    EXPECT_TRUE(m.SelectedRows().empty());
}

// ---- select alone ----

struct AloneCase {
    const char* name;
    Rows before;
    int row;
    Rows after;
    bool changed;
};

class SelectionModelAlone : public testing::TestWithParam<AloneCase> {};

TEST_P(SelectionModelAlone, LeavesOnlyTheRowSelected) {
    const AloneCase& c = GetParam();
    SelectionModel m = Make(6, c.before);
    EXPECT_EQ(m.SelectAlone(c.row), c.changed);
    EXPECT_EQ(m.SelectedRows(), c.after);
    EXPECT_EQ(m.Changed(), c.changed);
    ExpectCounterMatchesFlags(m);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionModelAlone,
                         testing::Values(AloneCase{"from nothing", {}, 2, {2}, true},
                                         AloneCase{"already alone", {2}, 2, {2}, false},
                                         AloneCase{"among others", {0, 2, 5}, 2, {2}, true},
                                         AloneCase{"others only", {0, 5}, 3, {3}, true},
                                         AloneCase{"last row", {0}, 5, {5}, true},
                                         AloneCase{"outside clears", {1, 4}, 6, {}, true},
                                         AloneCase{"outside, nothing on", {}, -1, {}, false}));

// ---- anchor ranges ----

struct AnchorCase {
    const char* name;
    Rows before;
    int anchor;
    int row;
    bool keepOthers;
    bool on;
    Rows after;
    int anchorAfter;
    bool changed;
};

class SelectionModelAnchor : public testing::TestWithParam<AnchorCase> {};

TEST_P(SelectionModelAnchor, SelectsFromTheAnchor) {
    const AnchorCase& c = GetParam();
    SelectionModel m = Make(10, c.before, -1, c.anchor);
    EXPECT_EQ(m.SelectAnchorRange(c.row, c.keepOthers, c.on), c.changed);
    EXPECT_EQ(m.SelectedRows(), c.after);
    EXPECT_EQ(m.Anchor(), c.anchorAfter);
    EXPECT_EQ(m.Changed(), c.changed);
    ExpectCounterMatchesFlags(m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionModelAnchor,
    testing::Values(
        AnchorCase{"downwards replaces", {0, 8}, 2, 5, false, true, {2, 3, 4, 5}, 2, true},
        AnchorCase{"upwards replaces", {9}, 5, 3, false, true, {3, 4, 5}, 5, true},
        AnchorCase{"shrinks a range", {2, 3, 4, 5}, 2, 3, false, true, {2, 3}, 2, true},
        // Rows 3 and 4 are cleared on the way and selected again: that counts as a change.
        AnchorCase{"same range again", {2, 3, 4}, 2, 4, false, true, {2, 3, 4}, 2, true},
        AnchorCase{"anchor row alone again", {2}, 2, 2, false, true, {2}, 2, false},
        AnchorCase{"keeps others", {0, 8}, 4, 6, true, true, {0, 4, 5, 6, 8}, 4, true},
        AnchorCase{
            "keeps others, deselects", {0, 1, 2, 3, 4, 5}, 3, 5, true, false, {0, 1, 2}, 3, true},
        AnchorCase{"no anchor takes the row", {1, 7}, -1, 4, false, true, {4}, 4, true},
        AnchorCase{"no anchor, keeping others", {1}, -1, 4, true, true, {1, 4}, 4, true}));

// ---- inserting and deleting rows ----

struct EditCase {
    const char* name;
    bool insert; // else delete
    int at;
    Rows after;
    int caret;
    int anchor;
};

class SelectionModelEdit : public testing::TestWithParam<EditCase> {};

// Ten rows, 2..4 and 7 selected, the anchor on row 2 and the caret on row 4.
TEST_P(SelectionModelEdit, CaretAnchorAndFlagsStayOnTheirRows) {
    const EditCase& c = GetParam();
    SelectionModel m = Make(10, {2, 3, 4, 7}, 4, 2);
    if (c.insert) {
        const int placed = m.InsertRow(c.at);
        EXPECT_EQ(placed, c.at < 0 || c.at > 10 ? 10 : c.at);
        EXPECT_FALSE(m.IsSelected(placed));
        EXPECT_EQ(m.RowCount(), 11);
    } else {
        EXPECT_TRUE(m.DeleteRow(c.at));
        EXPECT_EQ(m.RowCount(), 9);
    }
    EXPECT_EQ(m.SelectedRows(), c.after);
    EXPECT_EQ(m.Caret(), c.caret);
    EXPECT_EQ(m.Anchor(), c.anchor);
    EXPECT_FALSE(m.Changed());
    ExpectCounterMatchesFlags(m);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionModelEdit,
    testing::Values(EditCase{"insert first", true, 0, {3, 4, 5, 8}, 5, 3},
                    EditCase{"insert at anchor", true, 2, {3, 4, 5, 8}, 5, 3},
                    EditCase{"insert inside range", true, 3, {2, 4, 5, 8}, 5, 2},
                    EditCase{"insert at caret", true, 4, {2, 3, 5, 8}, 5, 2},
                    EditCase{"insert after caret", true, 5, {2, 3, 4, 8}, 4, 2},
                    EditCase{"insert past end appends", true, 99, {2, 3, 4, 7}, 4, 2},
                    EditCase{"insert -1 appends", true, -1, {2, 3, 4, 7}, 4, 2},
                    EditCase{"delete first", false, 0, {1, 2, 3, 6}, 3, 1},
                    EditCase{"delete anchor row", false, 2, {2, 3, 6}, 3, 2},
                    EditCase{"delete caret row", false, 4, {2, 3, 6}, 4, 2},
                    EditCase{"delete after caret", false, 7, {2, 3, 4}, 4, 2},
                    EditCase{"delete last", false, 9, {2, 3, 4, 7}, 4, 2}));

TEST(SelectionModel, DeletingTheLastRowsPullsCaretAndAnchorBack) {
    SelectionModel m = Make(3, {2}, 2, 2);
    EXPECT_TRUE(m.DeleteRow(2));
    EXPECT_EQ(m.Caret(), 1);
    EXPECT_EQ(m.Anchor(), 1);
    EXPECT_EQ(m.SelectedCount(), 0);
    EXPECT_TRUE(m.DeleteRow(0));
    EXPECT_EQ(m.Caret(), 0);
    EXPECT_TRUE(m.DeleteRow(0));
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_EQ(m.Caret(), -1);
    EXPECT_EQ(m.Anchor(), -1);
    EXPECT_EQ(m.InsertRow(0), 0);
    EXPECT_EQ(m.Caret(), -1); // no caret stays no caret
}

TEST(SelectionModel, ClearDropsRowsCaretAndAnchor) {
    SelectionModel m = Make(6, {1, 5}, 5, 1);
    m.Clear();
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_EQ(m.SelectedCount(), 0);
    EXPECT_EQ(m.Caret(), -1);
    EXPECT_EQ(m.Anchor(), -1);
    EXPECT_FALSE(m.Changed());
}

// ---- inserting many rows in one pass ----

struct ManyCase {
    const char* name;
    Rows positions;
    Rows after;
    int caret;
    int anchor;
};

class SelectionModelInsertRows : public testing::TestWithParam<ManyCase> {};

// Five rows, 1 and 3 selected, the caret on row 3 and the anchor on row 0.
TEST_P(SelectionModelInsertRows, OldRowsKeepFlagsAndMarks) {
    const ManyCase& c = GetParam();
    SelectionModel m = Make(5, {1, 3}, 3, 0);
    m.InsertRows(c.positions);
    EXPECT_EQ(m.RowCount(), 5 + int(c.positions.size()));
    EXPECT_EQ(m.SelectedRows(), c.after);
    EXPECT_EQ(m.Caret(), c.caret);
    EXPECT_EQ(m.Anchor(), c.anchor);
    EXPECT_FALSE(m.Changed());
    ExpectCounterMatchesFlags(m);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionModelInsertRows,
                         testing::Values(ManyCase{"none", {}, {1, 3}, 3, 0},
                                         ManyCase{"in front", {0, 1}, {3, 5}, 5, 2},
                                         ManyCase{"between", {1, 3, 5}, {2, 6}, 6, 0},
                                         ManyCase{"at the end", {5, 6, 7}, {1, 3}, 3, 0},
                                         ManyCase{"everywhere", {0, 2, 4, 6, 8, 10}, {3, 7}, 7, 1},
                                         // Positions that cannot be met still add rows, at the end.
                                         ManyCase{"beyond the rows", {40, 50}, {1, 3}, 3, 0},
                                         ManyCase{"not ascending", {3, 1}, {1, 4}, 4, 0},
                                         ManyCase{"repeated", {0, 0}, {2, 4}, 4, 1}));

// One pass gives what inserting the same rows one by one, in ascending order, gives.
TEST(SelectionModel, InsertRowsMatchesOneByOne) {
    std::mt19937 rng(11);
    for (int round = 0; round < 50; ++round) {
        const int rows = int(rng() % 40);
        SelectionModel many(rows), single(rows);
        for (int r = 0; r < rows; ++r) {
            if (rng() % 3 == 0) {
                many.SetSelected(r, true);
                single.SetSelected(r, true);
            }
        }
        const int caret = rows ? int(rng() % unsigned(rows)) : -1;
        const int anchor = rows ? int(rng() % unsigned(rows)) : -1;
        many.SetCaret(caret);
        single.SetCaret(caret);
        many.SetAnchor(anchor);
        single.SetAnchor(anchor);
        // Distinct places in the result, ascending.
        const int total = rows + int(rng() % 20);
        Rows positions(static_cast<size_t>(total));
        std::iota(positions.begin(), positions.end(), 0);
        std::shuffle(positions.begin(), positions.end(), rng);
        positions.resize(size_t(total - rows));
        std::sort(positions.begin(), positions.end());
        many.InsertRows(positions);
        for (int p : positions)
            single.InsertRow(p);
        EXPECT_EQ(many.RowCount(), total);
        EXPECT_EQ(many.SelectedRows(), single.SelectedRows());
        EXPECT_EQ(many.SelectedCount(), single.SelectedCount());
        EXPECT_EQ(many.Caret(), single.Caret());
        EXPECT_EQ(many.Anchor(), single.Anchor());
    }
}

// ---- the counter under any mix of operations ----

// Plain flags the test keeps beside the model, counted afresh each time.
struct Reference {
    std::vector<bool> flags;
    Rows Selected() const {
        Rows out;
        for (size_t i = 0; i < flags.size(); ++i) {
            if (flags[i])
                out.push_back(int(i));
        }
        return out;
    }
};

// Applies one random operation to both; returns whether the model reported a change, or -1 for
// an insert or delete, which report none.
int RandomStep(std::mt19937& rng, SelectionModel& m, Reference& ref) {
    const int n = int(ref.flags.size());
    auto row = [&] { return int(rng() % unsigned(n + 4)) - 2; }; // strays outside too
    auto in = [&](int r) { return r >= 0 && r < n; };
    const int a = row(), b = row();
    const bool on = rng() % 2;
    switch (rng() % 6) {
    case 0:
        if (in(a))
            ref.flags[size_t(a)] = on;
        return m.SetSelected(a, on);
    case 1:
        for (int r = std::max(std::min(a, b), 0); r <= std::min(std::max(a, b), n - 1); ++r)
            ref.flags[size_t(r)] = on;
        return m.SetRange(a, b, on);
    case 2:
        ref.flags.flip();
        return m.Invert();
    case 3:
        for (int r = 0; r < n; ++r)
            ref.flags[size_t(r)] = r == a;
        return m.SelectAlone(a);
    case 4: {
        const int at = m.InsertRow(a);
        ref.flags.insert(ref.flags.begin() + at, false);
        return -1;
    }
    default:
        if (in(a))
            ref.flags.erase(ref.flags.begin() + a);
        m.DeleteRow(a);
        return -1;
    }
}

TEST(SelectionModel, CounterAndFlagsAgreeAfterAnyOperations) {
    std::mt19937 rng(5);
    SelectionModel m(30);
    Reference ref{std::vector<bool>(30, false)};
    for (int step = 0; step < 3000; ++step) {
        const Rows before = m.SelectedRows();
        const int reported = RandomStep(rng, m, ref);
        ASSERT_EQ(m.RowCount(), int(ref.flags.size())) << "step " << step;
        ASSERT_EQ(m.SelectedRows(), ref.Selected()) << "step " << step;
        ASSERT_EQ(m.SelectedCount(), int(ref.Selected().size())) << "step " << step;
        if (reported >= 0) {
            ASSERT_EQ(reported == 1, m.SelectedRows() != before) << "step " << step;
        }
        if (m.RowCount() == 0) { // keep something to work on
            m.InsertRow(0);
            ref.flags.push_back(false);
        }
    }
}

// ---- the change mark ----

TEST(SelectionModel, ChangeMarkCollectsUntilCleared) {
    SelectionModel m(5);
    EXPECT_FALSE(m.Changed());
    m.SetRange(1, 2, true);
    m.SetRange(1, 2, true); // a no-op after a change keeps the mark
    EXPECT_TRUE(m.Changed());
    m.ClearChanged();
    EXPECT_FALSE(m.Changed());
    EXPECT_FALSE(m.SelectAnchorRange(2, true, true)); // 2..2 is on already
    EXPECT_EQ(m.Anchor(), 2);
    EXPECT_FALSE(m.Changed());
    EXPECT_TRUE(m.SelectAlone(7)); // outside the rows: clears them all
    EXPECT_TRUE(m.Changed());
    EXPECT_EQ(m.SelectedCount(), 0);
    m.ClearChanged();
    EXPECT_TRUE(m.Invert());
    EXPECT_TRUE(m.Changed());
}

} // namespace
