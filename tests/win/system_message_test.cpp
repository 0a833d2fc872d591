// System error texts: every code the tools report gets Windows' own words, in
// English for vexal-pack and in French (or the system's language) for the
// Studio, with its number after them; no bare "Windows error N".
#include "base/system_message_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemMessage, EveryReportedCodeHasItsWords) {
    // Access denied, invalid handle, bad file name, a link that cannot be
    // followed, disk full: codes the tools were seen to show as bare numbers.
    for (DWORD code : {5u, 6u, 123u, 1921u, 112u}) {
        const std::string en = systemMessage(code, MessageLanguage::English);
        const std::string fr = systemMessage(code, MessageLanguage::French);
        const std::string number = std::to_string(code);
        EXPECT_EQ(en.rfind("Windows error", 0), std::string::npos) << en;
        EXPECT_EQ(fr.rfind("erreur Windows", 0), std::string::npos) << fr;
        const std::string enTail = " (error " + number + ")", frTail = " (erreur " + number + ")";
        ASSERT_GT(en.size(), enTail.size()) << en;
        EXPECT_EQ(en.substr(en.size() - enTail.size()), enTail) << en;
        ASSERT_GT(fr.size(), frTail.size()) << fr;
        EXPECT_EQ(fr.substr(fr.size() - frTail.size()), frTail) << fr;
        EXPECT_EQ(en.find('\n'), std::string::npos) << en;
        EXPECT_EQ(en.find("%1"), std::string::npos) << en;
    }
}

TEST(SystemMessage, ACodeWithoutTextStillSaysItsNumber) {
    EXPECT_EQ(systemMessage(0x2A5F0000u, MessageLanguage::English), "Windows error 710868992");
    EXPECT_EQ(systemMessage(0x2A5F0000u, MessageLanguage::French), "erreur Windows 710868992");
}

}  // namespace
