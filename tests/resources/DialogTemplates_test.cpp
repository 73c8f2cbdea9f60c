// SPDX-License-Identifier: MIT
// The geometry, kinds and texts of the Archive Information, Path Options, directory chooser and
// Create Directory templates, control by control, in the order they are created.
#include "resources/DialogTemplates.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failures: rectangles and texts as they are written in the tables.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using C = DialogControl;

constexpr unsigned kDisabled = dlg::WS_DISABLED;
constexpr unsigned kReadOnly = dlg::ES_READONLY;
constexpr unsigned kScrolls = dlg::ES_AUTOHSCROLL;

// One control as the design lays it out: its number (-1 for a label or group box that code
// never looks up), kind, text, rectangle in dialog units, whether it is hidden, and style bits
// it must carry.
struct Control {
    int id;
    C::Kind kind;
    const char* text;
    QRect rect;
    bool hidden = false;
    unsigned style = 0;
};

struct Form {
    const char* name;
    int id;
    const char* caption;
    QSize size;
    std::vector<Control> controls;
};

void PrintTo(const Form& f, std::ostream* os) {
    *os << f.name;
}

// Archive Information: a label and a read-only field per row, 13 units apart, OK and Help.
Form ArchiveInformation() {
    Form f{"ArchiveInformation", 20500, "Archive Information", QSize(248, 113), {}};
    const std::vector<std::pair<int, const char*>> rows{
        {20509, "File Name:"},          {20502, "Path:"},
        {20503, "Last Change:"},        {20504, "Size:"},
        {20505, "Contains:"},           {20506, "Total Compressed:"},
        {20507, "Total UnCompressed:"}, {20508, "Ratio:"}};
    int y = 5;
    for (const auto& [id, label] : rows) {
        f.controls.push_back({-1, C::LText, label, QRect(5, y, 72, 10)});
        f.controls.push_back(
            {id, C::Edit, "", QRect(80, y, 105, 12), false, kDisabled | kReadOnly | kScrolls});
        y += 13;
    }
    f.controls.push_back({1, C::DefPushButton, "OK", QRect(193, 10, 50, 14)});
    f.controls.push_back({988, C::PushButton, "Help", QRect(193, 29, 50, 14)});
    return f;
}

// Path Options: three groups of a read-only path and its "Change >>", then OK, Cancel, Help.
Form PathOptions() {
    const unsigned path = kDisabled | kReadOnly | kScrolls;
    return {"PathOptions",
            20150,
            "Path Options",
            QSize(254, 111),
            {
                {-1, C::GroupBox, "Start Up", QRect(5, 5, 185, 30)},
                {20151, C::Edit, "", QRect(9, 16, 120, 12), false, path},
                {20152, C::PushButton, "Change >>", QRect(135, 15, 50, 14)},
                {-1, C::GroupBox, "Temporary", QRect(5, 40, 185, 30)},
                {20153, C::Edit, "", QRect(9, 51, 120, 12), false, path},
                {20154, C::PushButton, "Change >>", QRect(135, 50, 50, 14)},
                {-1, C::GroupBox, "UnZip", QRect(4, 76, 185, 30)},
                {20254, C::Edit, "", QRect(8, 87, 120, 12), false, path},
                {20156, C::PushButton, "Change >>", QRect(134, 86, 50, 14)},
                {1, C::DefPushButton, "OK", QRect(198, 10, 50, 14)},
                {2, C::PushButton, "Cancel", QRect(198, 28, 50, 14)},
                {988, C::PushButton, "Help", QRect(198, 46, 50, 14)},
            }};
}

// The directory chooser: no caption of its own; the path, the directories, the drives, and the
// buttons in a column, Help hidden.
Form PathChooser() {
    return {"PathChooser",
            20400,
            "",
            QSize(169, 151),
            {
                {-1, C::LText, "Path:", QRect(6, 9, 20, 8)},
                {20412, C::Edit, "", QRect(27, 7, 136, 12), false, kDisabled | kScrolls},
                {-1, C::LText, "&Directories:", QRect(6, 27, 92, 9)},
                {1121, C::ListBox, "", QRect(6, 37, 92, 79)},
                {1091, C::LText, "Dri&ves:", QRect(7, 123, 92, 9)},
                {1137, C::ComboBox, "", QRect(7, 133, 92, 58)},
                {1, C::DefPushButton, "OK", QRect(109, 36, 50, 14)},
                {2, C::PushButton, "Cancel", QRect(109, 54, 50, 14)},
                {1038, C::PushButton, "&Help", QRect(109, 73, 50, 14), true},
                {1039, C::PushButton, "Create Dir.", QRect(109, 92, 50, 14)},
            }};
}

// Create Directory: the path shown, the name typed, OK and Cancel.
Form CreateDirectory() {
    return {"CreateDirectory",
            20010,
            "Create Directory",
            QSize(173, 45),
            {
                {-1, C::LText, "Path:", QRect(6, 9, 22, 8)},
                {20502, C::LText, "", QRect(30, 9, 92, 9), false, dlg::SS_NOPREFIX},
                {-1, C::LText, "Name:", QRect(6, 25, 22, 8)},
                {101, C::Edit, "", QRect(30, 24, 92, 11), false, kScrolls},
                {1, C::DefPushButton, "OK", QRect(128, 7, 39, 13)},
                {2, C::PushButton, "Cancel", QRect(128, 24, 39, 13)},
            }};
}

class DialogTemplateForm : public testing::TestWithParam<Form> {};

TEST_P(DialogTemplateForm, HasTheDesignsControlsInOrder) {
    const Form& form = GetParam();
    const DialogTemplateData* t = FindDialogTemplate(form.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, QString::fromUtf8(form.caption));
    EXPECT_EQ(t->rect.size(), form.size);
    EXPECT_EQ(t->fontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(t->fontPoint, 8);
    ASSERT_EQ(t->controls.size(), form.controls.size());
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const Control& want = form.controls[i];
        const DialogControl& got = t->controls[i];
        SCOPED_TRACE(testing::Message()
                     << "control " << i << " (" << want.id << " " << want.text << ")");
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.text, QString::fromUtf8(want.text));
        EXPECT_EQ(got.rect, want.rect);
        EXPECT_EQ(got.hidden, want.hidden);
        EXPECT_EQ(got.style & want.style, want.style);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, DialogTemplateForm,
                         testing::Values(ArchiveInformation(), PathOptions(), PathChooser(),
                                         CreateDirectory()),
                         [](const testing::TestParamInfo<Form>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
