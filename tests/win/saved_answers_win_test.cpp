// The saved answers file on disk: name and bytes written, replacement that never loses the old file, files held by others, unread files told from missing ones, wide paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "questions/saved_answers_win.h"
#include "quizdata/quiz.h"
#include "support/win_test_support.h"

namespace {

// Saves the text of a pane's edit fields, compares the bytes on disk and reads them back through
// the saved answers reader. The names here are relative, so the fixture makes a folder of its own
// the current directory for each test and gives the quiz a pane to hold the fields. Tests put a
// file, a folder or a Holder in the way, save or open, then check the text, the outcome or the
// names left behind. The reader is opened, asked for one answer at a time and closed.
const char kFile[] = "saved_answers_win_test.txt";  // this program's name, "exe" replaced
const char kTemporary[] = "saved_answers_win_test.txt.tmp";

// Any failed open gives "<missing>", not just an absent file: only reading is shared here, so a
// handle still open for writing elsewhere gives it too. ReadFile reports the end of the file as
// success with n at 0, which ends the loop.
std::string readFile(const char* name) {
    std::string out;
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(h);
    return out;
}

// CREATE_ALWAYS empties an existing file first but is refused on a read-only one, so a test sets
// that attribute after this call. A failed ASSERT leaves this helper, not the test that called it.
void writeFile(const char* name, const std::string& bytes) {
    HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

// Another program holding `name` open for `ms` from now, as antivirus and
// indexers do with new files; `share` is what it lets others do meanwhile.
class Holder {
public:
    // The file must exist already. It is opened on the caller's thread, so its sharing limits are
    // in force when the constructor returns; the thread only waits and closes.
    Holder(const char* name, DWORD access, DWORD share, DWORD ms) {
        handle_ = CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
        thread_ = std::thread([this, ms] {
            Sleep(ms);
            CloseHandle(handle_);
        });
    }
    // The thread reads handle_ through this object, so it has to end first. Leaving the holder's
    // scope therefore blocks until the file is released, up to the full `ms`.
    ~Holder() { thread_.join(); }
    // Tells whether the open succeeded. handle_ keeps its value after the thread closes it, so
    // this stays true once the file is free again.
    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
    std::thread thread_;
};

// Every name in the current directory but "." and "..".
std::vector<std::string> directoryNames() {
    // The names come in whatever order the file system gives them; a caller that expects more than
    // one has to sort.
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA("*", &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = found.cFileName;
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

// A question pane stand-in holding answer fields 4000 + n, in a fresh current directory.
class SavedAnswersFileTest : public ::testing::Test {
protected:
    // The process id and test name keep test programs that run side by side out of each other's
    // folders. quiz_ is not reset here: when a test calls SetUp again, the counts stay but the
    // pane is a new one without fields.
    void SetUp() override {
        GetCurrentDirectoryA(sizeof previous_, previous_);
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        work_ = std::string(dir) + "vexal_saved_" + std::to_string(GetCurrentProcessId()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(work_.c_str(), nullptr);
        ASSERT_TRUE(SetCurrentDirectoryA(work_.c_str()));
        pane_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        quiz_.questionPane = pane_;
    }
    // Destroying the pane destroys its fields too. The read-only attribute is cleared first
    // because DeleteFileA refuses such files, and RemoveDirectoryA takes the folders a test made
    // in place of a file. The previous directory is restored before work_ is removed, since
    // Windows does not remove a process's current directory.
    void TearDown() override {
        DestroyWindow(pane_);
        for (const std::string& n : directoryNames()) {
            SetFileAttributesA(n.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileA(n.c_str())) RemoveDirectoryA(n.c_str());
        }
        SetCurrentDirectoryA(previous_);
        RemoveDirectoryA(work_.c_str());
    }
    // For a child window the menu argument is the control id, so field 3 becomes control 4003.
    // Fields are numbered from 1.
    void field(int n, const char* text) {
        HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 50, 20, pane_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(4000 + n)), nullptr, nullptr);
        SetWindowTextA(edit, text);
    }
    // Three questions of one answer, saved as "Paris", "", "Rome".
    void threeAnswers() {
        quiz_.questionCount = 3;
        quiz_.answersPerQuestion = 1;
        field(1, "Paris");
        field(2, "");
        field(3, "Rome");
    }
    char previous_[MAX_PATH] = "";
    std::string work_;
    HWND pane_ = nullptr;
    Quiz quiz_;
};

TEST_F(SavedAnswersFileTest, WritesOneLinePerAnswerField) {
    quiz_.questionCount = 3;
    quiz_.answersPerQuestion = 2;
    std::string long259(259, 'x');
    field(1, "\xE9t\xE9");
    field(2, "  deux mots ");
    field(3, long259.c_str());
    // 4004 missing: an empty line
    field(5, "");
    field(6, "fin");
    saveAnswers(&quiz_);
    std::string want = "\xE9t\xE9\r\n  deux mots \r\n" + long259 + "\r\n\r\n\r\nfin\r\n";
    EXPECT_EQ(readFile(kFile), want);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{kFile});
}

// The package may store any number of answers; the pane then has one field per question.
TEST_F(SavedAnswersFileTest, AnyOtherAnswerCountThanTwoSavesOneLinePerQuestion) {
    threeAnswers();
    // The count is not multiplied out: 0 still saves three lines, and 255 does not ask for 3 x 255
    // = 765.
    for (int perQuestion : {0, 3, 255}) {
        quiz_.answersPerQuestion = perQuestion;
        saveAnswers(&quiz_);
        EXPECT_EQ(readFile(kFile), "Paris\r\n\r\nRome\r\n") << perQuestion << " answers per question";
    }
}

TEST_F(SavedAnswersFileTest, SavingAgainReplacesTheFileWithTheSameBytes) {
    threeAnswers();
    // The new contents are 15 bytes, so any of the 5000 left over would show in the comparison.
    writeFile(kFile, std::string(5000, 'o'));  // a longer earlier file leaves no tail
    saveAnswers(&quiz_);
    std::string first = readFile(kFile);
    EXPECT_EQ(first, "Paris\r\n\r\nRome\r\n");
    saveAnswers(&quiz_);
    EXPECT_EQ(readFile(kFile), first);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{kFile});
}

TEST_F(SavedAnswersFileTest, AFailedSaveKeepsTheEarlierFile) {
    threeAnswers();
    const std::string earlier = "Lyon\r\n\r\nNice\r\n";
    struct Case {
        const char* name;
        void (*arrange)();
        std::vector<std::string> namesAfter;
    } cases[] = {
        {"answers file read-only", [] { SetFileAttributesA(kFile, FILE_ATTRIBUTE_READONLY); }, {kFile}},
        {"temporary file cannot be created",
         [] { CreateDirectoryA(kTemporary, nullptr); }, {kFile, kTemporary}},
    };
    for (const Case& c : cases) {
        // The earlier file is written before arrange(), which may make it read-only and so closed
        // to writeFile.
        writeFile(kFile, earlier);
        c.arrange();
        saveAnswers(&quiz_);
        EXPECT_EQ(readFile(kFile), earlier) << c.name;
        std::vector<std::string> names = directoryNames();
        // "….txt" sorts before "….txt.tmp", the order in which namesAfter lists them.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.namesAfter) << c.name;
        // A fresh folder drops the read-only file or the blocking folder before the next case. The
        // fields went with the old pane, so threeAnswers() has to create them again.
        TearDown();
        SetUp();
        threeAnswers();
    }
}

TEST_F(SavedAnswersFileTest, NothingIsWrittenWithoutAPane) {
    threeAnswers();
    writeFile(kFile, "Lyon\r\n");
    quiz_.questionPane = nullptr;
    saveAnswers(&quiz_);
    EXPECT_EQ(readFile(kFile), "Lyon\r\n");
    // This handle is not null but no longer names a window; saving must leave the file alone for
    // it just as for a null pane.
    HWND gone = CreateWindowExA(0, "Static", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    quiz_.questionPane = gone;
    saveAnswers(&quiz_);
    EXPECT_EQ(readFile(kFile), "Lyon\r\n");
}

TEST_F(SavedAnswersFileTest, AnswersComeBackFromTheSavedFile) {
    threeAnswers();
    std::string fifty(50, 'z');
    field(4, fifty.c_str());
    quiz_.questionCount = 4;
    saveAnswers(&quiz_);

    SavedAnswersFile saved;
    openSavedAnswersFile(&saved);
    std::vector<std::string> got;
    // Six reads over four saved lines: the 50 letters come back cut to 40, the other ten do not
    // turn up as the next answer, and reads past the end give empty text.
    for (int i = 0; i < 6; ++i) {
        char text[kSavedAnswerLimit + 1];
        nextSavedAnswer(&saved.reader, text);
        got.push_back(text);
    }
    closeSavedAnswersFile(&saved);
    std::vector<std::string> want = {"Paris", "", "Rome", std::string(40, 'z'), "", ""};
    EXPECT_EQ(got, want);
    // The file is free again: it can be replaced.
    saveAnswers(&quiz_);
    EXPECT_EQ(directoryNames(), std::vector<std::string>{kFile});
}

// The mapped file gives exactly what the reader gives over the same bytes in
// memory, whatever the bytes; a missing or empty file gives nothing at all.
TEST_F(SavedAnswersFileTest, RestoresFromAnyBytes) {
    std::string binary;
    // 37 is odd, so i * 37 modulo 256 takes every byte value once in each 256 steps; the 768 bytes
    // hold each value three times, line ends and NULs included.
    for (int i = 0; i < 256 * 3; ++i) binary += static_cast<char>(i * 37);
    std::string manyLines;
    // Line lengths run from 0 to 59, on both sides of the reader's limit; line i = 61, for
    // example, is a single "j".
    for (int i = 0; i < 300; ++i) manyLines += std::string(i % 60, static_cast<char>('a' + i % 26)) + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        // Tells a missing file from an empty one, as both have no bytes to compare.
        bool present;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"binary", binary, true},
        {"no line end", std::string(5000, 'q'), true},
        {"bare LF", "un\ndeux\ntrois\r\nquatre\n", true},
        {"CR only", "\r\r\r", true},
        {"lone LF", "\n", true},
        {"many lines", manyLines, true},
        {"NUL bytes", std::string("a\0b\r\n\0\0\r\n", 9), true},
    };
    for (const Case& c : cases) {
        DeleteFileA(kFile);
        if (c.present) writeFile(kFile, c.bytes);
        SavedAnswersFile saved;
        openSavedAnswersFile(&saved);
        SavedAnswersReader reference;
        openSavedAnswers(&reference, c.bytes.data(), c.bytes.size());
        // 400 reads go well past the 300 lines of the longest list, so the behaviour after the end
        // is compared as well.
        for (int i = 0; i < 400; ++i) {
            char have[kSavedAnswerLimit + 1], want[kSavedAnswerLimit + 1];
            nextSavedAnswer(&saved.reader, have);
            nextSavedAnswer(&reference, want);
            ASSERT_EQ(std::string(have), std::string(want)) << c.name << ", answer " << i + 1;
        }
        closeSavedAnswersFile(&saved);
        closeSavedAnswersFile(&saved);  // a second close does nothing
        EXPECT_EQ(saved.view, nullptr);
        // Starting from "x" shows that the reader really writes an empty string after the close,
        // rather than leaving the buffer as it was.
        char after[kSavedAnswerLimit + 1] = "x";
        nextSavedAnswer(&saved.reader, after);
        EXPECT_STREQ(after, "") << c.name;
    }
}

// Only "not found" means no answers; any other failure to read is told apart,
// so that the pane does not later save empty fields over answers it never saw.
// A folder in the file's place holds no answers: nothing is unread there.
TEST_F(SavedAnswersFileTest, TellsAnUnreadFileFromAMissingOne) {
    struct Case {
        const char* name;
        void (*arrange)();
        bool unread;
    } cases[] = {
        {"missing", [] {}, false},
        {"empty", [] { writeFile(kFile, ""); }, false},
        {"a folder in its place", [] { CreateDirectoryA(kFile, nullptr); }, false},
        {"only a stale temporary file", [] { writeFile(kTemporary, "Lyon\r\n"); }, false},
    };
    for (const Case& c : cases) {
        c.arrange();
        SavedAnswersFile saved;
        openSavedAnswersFile(&saved);
        char text[kSavedAnswerLimit + 1] = "x";
        nextSavedAnswer(&saved.reader, text);
        EXPECT_STREQ(text, "") << c.name;
        EXPECT_EQ(saved.unread, c.unread) << c.name;
        closeSavedAnswersFile(&saved);
        TearDown();
        SetUp();
    }
    // Held without any sharing for longer than the reader waits.
    writeFile(kFile, "Lyon\r\n");
    Holder holder(kFile, GENERIC_READ, 0, 800);
    ASSERT_TRUE(holder.holds());
    SavedAnswersFile saved;
    openSavedAnswersFile(&saved);
    EXPECT_TRUE(saved.unread);
    closeSavedAnswersFile(&saved);
}

TEST_F(SavedAnswersFileTest, ReadsAFileOthersHoldOpen) {
    writeFile(kFile, "Lyon\r\n");
    struct Case {
        const char* name;
        // A holder with write access refuses an opener that does not itself share writing. The
        // second holder refuses every opener for 150 ms, so "Lyon" can be read only by trying
        // again after that.
        DWORD access, share, ms;
    } cases[] = {
        {"open for writing, shared", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 300},
        {"held without sharing for a moment", GENERIC_READ, 0, 150},
    };
    for (const Case& c : cases) {
        Holder holder(kFile, c.access, c.share, c.ms);
        ASSERT_TRUE(holder.holds()) << c.name;
        SavedAnswersFile saved;
        openSavedAnswersFile(&saved);
        char text[kSavedAnswerLimit + 1] = "";
        nextSavedAnswer(&saved.reader, text);
        EXPECT_STREQ(text, "Lyon") << c.name;
        EXPECT_FALSE(saved.unread) << c.name;
        closeSavedAnswersFile(&saved);
    }
}

// A file held for a moment is waited for; one held for good fails the save
// with the earlier file whole. A stale temporary file never stands in the way.
TEST_F(SavedAnswersFileTest, SavesPastFilesHeldForAMoment) {
    threeAnswers();
    const std::string earlier = "Lyon\r\n\r\nNice\r\n";
    const std::string saved = "Paris\r\n\r\nRome\r\n";
    struct Case {
        const char* name;
        const char* held;
        DWORD ms;
        SaveOutcome want;
    } cases[] = {
        {"answers file held a moment", kFile, 200, SaveOutcome::Saved},
        {"stale temporary file held a moment", kTemporary, 200, SaveOutcome::Saved},
        {"answers file held for good", kFile, 2000, SaveOutcome::Failed},
    };
    for (const Case& c : cases) {
        writeFile(kFile, earlier);
        // Each case starts with a stale temporary file, and it must be gone afterwards even when
        // the save fails.
        writeFile(kTemporary, "stale");
        SaveOutcome outcome;
        {
            // Others may read the held file but not write, delete or replace it. The inner block
            // ends with the holder's join, so the checks below run on a released file; outcome is
            // declared outside to outlive it.
            Holder holder(c.held, GENERIC_READ, FILE_SHARE_READ, c.ms);
            ASSERT_TRUE(holder.holds()) << c.name;
            outcome = saveAnswers(&quiz_);
        }
        EXPECT_EQ(outcome, c.want) << c.name;
        EXPECT_EQ(readFile(kFile), c.want == SaveOutcome::Saved ? saved : earlier) << c.name;
        EXPECT_EQ(directoryNames(), std::vector<std::string>{kFile}) << c.name;
    }
}

// A folder named outside the ANSI code page gets its answers file too.
TEST_F(SavedAnswersFileTest, SavesInAFolderNamedOutsideTheCodePage) {
    threeAnswers();
    // The capital omega does not exist in Windows-1252, so a path passed through that code page
    // could not name this folder.
    const std::wstring folder = L"Quiz-\u03A9mega";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    const wchar_t* wideFile = L"saved_answers_win_test.txt";
    EXPECT_EQ(saveAnswers(&quiz_), SaveOutcome::Saved);
    HANDLE h = CreateFileW(wideFile, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "no answers file in the folder";
    char bytes[64] = "";
    DWORD n = 0;
    if (h != INVALID_HANDLE_VALUE) {
        ReadFile(h, bytes, sizeof bytes, &n, nullptr);
        CloseHandle(h);
    }
    EXPECT_EQ(std::string(bytes, n), "Paris\r\n\r\nRome\r\n");
    SavedAnswersFile saved;
    openSavedAnswersFile(&saved);
    char text[kSavedAnswerLimit + 1] = "";
    nextSavedAnswer(&saved.reader, text);
    closeSavedAnswersFile(&saved);
    EXPECT_STREQ(text, "Paris");
    DeleteFileW(wideFile);
    // The test has to step out before the folder can be removed. RemoveDirectoryW succeeds only on
    // an empty folder, so it also proves that no temporary file stayed behind. The removal is done
    // here because TearDown lists names through the ANSI calls, which may not be able to spell
    // this one.
    SetCurrentDirectoryA(work_.c_str());
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << "something else was left in the folder";
}

}  // namespace
