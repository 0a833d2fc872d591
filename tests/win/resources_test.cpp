// The player's own resources: the hand cursor, the play and stop icons as drawn, the application icon and the pane templates.
#include <gtest/gtest.h>
#include <windows.h>

#include "base/scoped_win.h"

namespace {

// The icon drawn at 32 x 32 on white; the colour at (x, y).
COLORREF pixelOfIcon(HICON icon, int x, int y) {
    ScopedScreenDC screen;
    ScopedMemoryDC dc(screen.get());
    ScopedBitmap bitmap(CreateCompatibleBitmap(screen.get(), 32, 32));
    ScopedSelectObject selected(dc.get(), bitmap.get());
    EXPECT_TRUE(selected.ok());
    RECT all = {0, 0, 32, 32};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc.get(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    return GetPixel(dc.get(), x, y);
}

TEST(Resources, PlayAndStopIconsAreBlackShapesOnGrey) {
    HMODULE module = GetModuleHandleA(nullptr);
    struct { int id; COLORREF background; POINT inside; POINT outside; } icons[] = {
        {1004, 0x00F4F4F4, {14, 16}, {26, 4}},   // triangle pointing right
        {1005, 0x00EAEAEA, {16, 16}, {4, 4}},    // square
    };
    for (auto& i : icons) {
        HICON icon = LoadIconA(module, MAKEINTRESOURCEA(i.id));
        ASSERT_NE(icon, nullptr) << "icon " << i.id;
        EXPECT_EQ(pixelOfIcon(icon, i.inside.x, i.inside.y), 0u) << "icon " << i.id;
        EXPECT_EQ(pixelOfIcon(icon, i.outside.x, i.outside.y), i.background) << "icon " << i.id;
        EXPECT_EQ(pixelOfIcon(icon, 0, 0), i.background) << "icon " << i.id << " is opaque";
    }
    // The triangle's tip points right: its right part is thinner than its left.
    HICON play = LoadIconA(module, MAKEINTRESOURCEA(1004));
    EXPECT_EQ(pixelOfIcon(play, 11, 8), 0u);
    EXPECT_EQ(pixelOfIcon(play, 22, 8), 0x00F4F4F4u);
}

TEST(Resources, HandCursorAndApplicationIcon) {
    HMODULE module = GetModuleHandleA(nullptr);
    HCURSOR hand = LoadCursorA(module, MAKEINTRESOURCEA(1003));
    ASSERT_NE(hand, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 6u);
    EXPECT_EQ(info.yHotspot, 0u);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);

    // "A" is the file's icon; the window does not use it.
    EXPECT_NE(FindResourceA(module, "A", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */), nullptr);
    EXPECT_NE(LoadIconA(module, "A"), nullptr);
    for (int pane : {1001, 1002}) EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(pane), MAKEINTRESOURCEA(5)), nullptr);
}

}  // namespace
