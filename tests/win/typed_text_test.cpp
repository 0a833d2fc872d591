// The conversion the web engine gives typed text is the one Windows makes:
// WideCharToMultiByte(1252, 0, ...) for every UTF-16 unit, and what an ANSI
// Edit control holds after characters are typed into it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "evaluation/typed_text.h"

TEST(TypedText, EveryUnitGetsWindowsByte) {
    int differing = 0;
    for (unsigned u = 1; u <= 0xFFFF; ++u) {
        const wchar_t unit = static_cast<wchar_t>(u);
        char byte = 0;
        ASSERT_EQ(WideCharToMultiByte(1252, 0, &unit, 1, &byte, 1, nullptr, nullptr), 1) << std::hex << u;
        if (static_cast<uint8_t>(byte) != cp1252ByteOfUnit(static_cast<uint16_t>(u)) && ++differing <= 10) {
            ADD_FAILURE() << "U+" << std::hex << u << ": Windows gives 0x" << (static_cast<unsigned>(byte) & 0xFF)
                          << ", the table 0x" << static_cast<unsigned>(cp1252ByteOfUnit(static_cast<uint16_t>(u)));
        }
        // Back: every byte the code page defines reads as the unit Windows reads.
        if (u <= 0xFF && u != 0x81 && u != 0x8D && u != 0x8F && u != 0x90 && u != 0x9D) {
            const char b = static_cast<char>(u);
            wchar_t back = 0;
            ASSERT_EQ(MultiByteToWideChar(1252, 0, &b, 1, &back, 1), 1);
            EXPECT_EQ(static_cast<unsigned>(back), unitOfCp1252Byte(static_cast<uint8_t>(u))) << std::hex << u;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Characters typed (WM_CHAR with their UTF-16 units) into an ANSI Edit control
// of a code page 1252 system, as the player's answer fields are.
TEST(TypedText, AnAnsiFieldHoldsWhatTheConversionGives) {
    if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is " << GetACP() << ", not 1252";
    HWND field = CreateWindowExA(0, "Edit", "", WS_POPUP | ES_AUTOHSCROLL, 0, 0, 200, 20, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(field, nullptr);
    // Not U+02DC: its byte 0x98 in an Edit control stops Wine.
    const std::u16string typed = u"\u00C9l\u00E8ve \u0153\u20AC \u0101\u0141\uFF21\u2010 \u3042\u0219 \U0001F600.";
    for (char16_t unit : typed) SendMessageW(field, WM_CHAR, unit, 1);
    char held[128] = "";
    GetWindowTextA(field, held, sizeof held);
    char converted[128];
    unitsToCp1252(reinterpret_cast<const uint16_t*>(typed.data()), typed.size(), converted, sizeof converted);
    EXPECT_STREQ(held, converted);
    EXPECT_STREQ(converted, "\xC9l\xE8ve \x9C\x80 aLA- ?? ??.");
    DestroyWindow(field);
}
