// Quiz executables: resources written into a copy of the player read back the same, in a sound PE image with
// its checksum; failures leave no file; a file held open for a moment, and names beyond the ANSI code page, are no obstacle.
#include "quizdata/quiz_executable_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "support/executable_checks.h"
#include "support/win_test_support.h"

namespace {

std::string tempPath(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string readAll(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

void writeAll(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

TEST(QuizExecutable, ResourcesComeBackAsWritten) {
    std::string out = tempPath("vexal_qe_roundtrip.exe");
    DeleteFileA(out.c_str());
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    std::vector<QuizResource> written = {
        {"PATCH", 104, bytesOf("quiz package")},
        {"PATCH", 105, bytesOf("codes")},
        {"IMG", 401, bytesOf("\xFF\xD8\xFF\xE0 jpeg")},
        {"IMG", 10401, bytesOf("swapped")},
        {"IMG", 402, big},
        {"", 403, bytesOf("\x89PNG\r\n\x1A\n")},
        {"", 10403, bytesOf("\x89PNG answer")},
    };
    std::string error;
    ASSERT_TRUE(writeQuizExecutable(VEXAL_PLAYER_EXE, out.c_str(), written, &error)) << error;
    EXPECT_FALSE(exists(out + ".part"));

    std::vector<QuizResource> read;
    ASSERT_TRUE(readQuizExecutable(out.c_str(), &read, &error)) << error;
    // Read back sorted by type name ("" for RCDATA first) and number.
    std::vector<QuizResource> want = {written[5], written[6], written[2], written[4],
                                      written[3], written[0], written[1]};
    ASSERT_EQ(read.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(read[i].typeName, want[i].typeName) << "entry " << i;
        EXPECT_EQ(read[i].number, want[i].number) << "entry " << i;
        EXPECT_TRUE(read[i].bytes == want[i].bytes) << "entry " << i << " (" << want[i].typeName << " "
                                                   << want[i].number << "): have " << read[i].bytes.size()
                                                   << " bytes, want " << want[i].bytes.size();
    }
    // The copy is still a program the loader accepts, and the player itself is untouched.
    std::vector<QuizResource> player;
    ASSERT_TRUE(readQuizExecutable(VEXAL_PLAYER_EXE, &player, &error)) << error;
    EXPECT_TRUE(player.empty());
    EXPECT_EQ(executableProblems(out), "");
    DeleteFileA(out.c_str());
}

// "é" is in code page 1252 but "Ω" is not: a name with both goes through no ANSI call.
TEST(QuizExecutable, NamesOutsideTheAnsiCodePageAreWrittenAndRead) {
    std::string out = tempPath("vexal_qe_H\xC3\xA9l\xC3\xA8ne_\xCE\xA9.exe");
    DeleteFileW(widen(out).c_str());
    std::vector<QuizResource> written = {{"PATCH", 104, bytesOf("quiz package")}};
    std::string error;
    ASSERT_TRUE(writeQuizExecutable(VEXAL_PLAYER_EXE, out.c_str(), written, &error)) << error;
    EXPECT_NE(GetFileAttributesW(widen(out).c_str()), INVALID_FILE_ATTRIBUTES);
    std::vector<QuizResource> read;
    ASSERT_TRUE(readQuizExecutable(out.c_str(), &read, &error)) << error;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].bytes == written[0].bytes);
    EXPECT_EQ(executableProblems(out), "");
    DeleteFileW(widen(out).c_str());
}

// An earlier quiz that another program (a scanner) holds open with no sharing.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { release(); }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// A scanner holding the earlier quiz (the final move) or the copy being made
// (the copy and the resource update) for a moment delays the build, no more.
TEST(QuizExecutable, AFileHeldOpenForAMomentIsWaitedFor) {
    std::string out = tempPath("vexal_qe_held.exe");
    std::vector<QuizResource> written = {{"PATCH", 104, bytesOf("quiz package")}};
    std::string error;
    for (const std::string& held : {out, out + ".part"}) {
        SCOPED_TRACE(held);
        writeAll(out, "previous quiz");
        writeAll(held, "previous quiz");
        {
            HeldFile scanner(held);
            ASSERT_TRUE(scanner.held());
            std::thread later([&scanner] {
                Sleep(250);
                scanner.release();
            });
            bool ok = writeQuizExecutable(VEXAL_PLAYER_EXE, out.c_str(), written, &error);
            later.join();
            EXPECT_TRUE(ok) << error;
        }
        EXPECT_EQ(readAll(out).substr(0, 2), "MZ");
        EXPECT_EQ(executableProblems(out), "");
        EXPECT_FALSE(exists(out + ".part"));
    }

    // Held throughout: the build fails, saying so, and the earlier file stays.
    writeAll(out, "previous quiz");
    {
        HeldFile scanner(out);
        ASSERT_TRUE(scanner.held());
        EXPECT_FALSE(writeQuizExecutable(VEXAL_PLAYER_EXE, out.c_str(), written, &error));
        EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    }
    EXPECT_EQ(readAll(out), "previous quiz");
    EXPECT_FALSE(exists(out + ".part"));
    DeleteFileA(out.c_str());
}

TEST(QuizExecutable, FailuresLeaveNoOutputAndKeepAnOldOne) {
    std::string out = tempPath("vexal_qe_failure.exe");
    DeleteFileA(out.c_str());
    std::string error;
    struct Case {
        const char* what;
        std::string player;
        std::vector<QuizResource> resources;
    };
    const Case cases[] = {
        {"missing player", tempPath("no_such_player.exe"), {{"PATCH", 104, bytesOf("x")}}},
        {"not an executable", tempPath("vexal_qe_not_exe.txt"), {{"PATCH", 104, bytesOf("x")}}},
        {"resource number 0", VEXAL_PLAYER_EXE, {{"PATCH", 104, bytesOf("x")}, {"IMG", 0, bytesOf("y")}}},
        {"resource number over 65535", VEXAL_PLAYER_EXE, {{"IMG", 70000, bytesOf("y")}}},
    };
    writeAll(tempPath("vexal_qe_not_exe.txt"), "plain text, no program");
    for (const Case& c : cases) {
        error.clear();
        DeleteFileA(out.c_str());
        EXPECT_FALSE(writeQuizExecutable(c.player.c_str(), out.c_str(), c.resources, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(exists(out)) << c.what << ": output left behind";
        EXPECT_FALSE(exists(out + ".part")) << c.what << ": temporary left behind";

        writeAll(out, "previous quiz");
        EXPECT_FALSE(writeQuizExecutable(c.player.c_str(), out.c_str(), c.resources, &error)) << c.what;
        EXPECT_EQ(readAll(out), "previous quiz") << c.what << ": an existing output was damaged";
    }
    DeleteFileA(out.c_str());
    DeleteFileA(tempPath("vexal_qe_not_exe.txt").c_str());
}

TEST(QuizExecutable, ReadingSomethingElseFails) {
    std::string path = tempPath("vexal_qe_garbage.exe");
    writeAll(path, "MZ but nothing more");
    std::vector<QuizResource> read = {{"IMG", 1, {}}};
    std::string error;
    EXPECT_FALSE(readQuizExecutable(path.c_str(), &read, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(readQuizExecutable(tempPath("no_such_quiz.exe").c_str(), &read, &error));
    DeleteFileA(path.c_str());
}

}  // namespace
