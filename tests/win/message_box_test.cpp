// The player's deferred message boxes: what is asked for during a focus change
// is shown afterwards, every message, whole and in order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/message_box_win.h"
#include "support/win_test_support.h"

namespace {

// One more than the queue once held (eight), one longer than its copies
// (512 bytes).
TEST(DeferredMessageBoxes, EveryMessageAskedForDuringAFocusChangeIsShownWhole) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 9; ++i) texts.push_back("Message " + std::to_string(i));
    texts[4] += " " + std::string(700, 'x') + " fin";
    MessageBoxWatcher watcher;
    {
        DeferredMessages later;
        for (const std::string& text : texts) showMessage(text.c_str(), "Information", MB_OK);
        Sleep(100);
        EXPECT_TRUE(watcher.seen().empty()) << "a box opened while deferring";
    }
    pumpMessages();  // the boxes come up one after the other, each dismissed by the watcher
    std::vector<MessageBoxWatcher::Seen> seen = watcher.waitFor(texts.size(), 5000);
    ASSERT_EQ(seen.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(seen[i].title, "Information");
        EXPECT_EQ(seen[i].text, texts[i]) << "box " << i + 1;
    }
}

}  // namespace
