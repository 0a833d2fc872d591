// The message box watcher sees and dismisses this process's message boxes.
#include <gtest/gtest.h>

#include "support/win_test_support.h"

TEST(TestSupport, WatcherDismissesAMessageBoxAndRecordsIt) {
    MessageBoxWatcher watcher;
    int result = MessageBoxA(nullptr, "Reponses non trouv\xE9" "es", "Vexal", MB_OK);
    EXPECT_EQ(result, IDOK);
    auto seen = watcher.waitFor(1, 2000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Vexal");
    EXPECT_EQ(seen[0].text, "Reponses non trouv\xE9" "es");
}
