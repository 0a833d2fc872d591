// The quiz data from a module's "PATCH" resources, with the messages shown as
// message boxes without owner.
#include "quizdata/package_resources_win.h"

#include "base/module_resource_win.h"
#include "quizdata/credit_block.h"
#include "quizdata/package_key.h"
#include "quizdata/package_reader.h"
#include "quizdata/quiz_format.h"

namespace {

// A resource that cannot be found or locked, or that reaches outside the
// module, counts as missing (size 0).
ByteSpan findPatchResource(HMODULE module, int number) {
    ModuleResource found = findModuleResource(module, MAKEINTRESOURCEA(number), "PATCH");
    if (found.status != ResourceStatus::Found || found.size == 0) return ByteSpan{nullptr, 0};
    return ByteSpan{found.bytes, found.size};
}

}  // namespace

void loadQuizPackageFromModule(Quiz* quiz, HMODULE module) {
    PackageInputs inputs{ByteSpan{creditBlock, kCreditBlockSize}, findPatchResource(module, kQuizPackageNumber),
                         findPatchResource(module, kCodesPackageNumber)};
    PackageReport report{};
    loadQuizPackage(quiz, inputs, packageKey, &report);
    for (int i = 0; i < report.count; ++i) {
        // Task-modal: no window of the thread takes a click while it is up.
        MessageBoxA(NULL, report.messages[i].text, report.messages[i].title, MB_OK | MB_TASKMODAL);
    }
}

bool playerResourcesIntact(HMODULE module) {
    struct Used {
        LPCSTR name;
        LPCSTR type;
    };
    // With the file's own icon "A", which the shell reads from the same directory.
    static const Used kUsed[] = {{MAKEINTRESOURCEA(1001), RT_DIALOG},      {MAKEINTRESOURCEA(1002), RT_DIALOG},
                                 {MAKEINTRESOURCEA(1003), RT_GROUP_CURSOR}, {MAKEINTRESOURCEA(1004), RT_GROUP_ICON},
                                 {MAKEINTRESOURCEA(1005), RT_GROUP_ICON},   {"A", RT_GROUP_ICON}};
    for (const Used& u : kUsed) {
        if (resourceLiesInModule(module, u.name, u.type)) continue;
        const PackageMessage m = missingPackageMessage();
        MessageBoxA(NULL, m.text, m.title, MB_OK | MB_TASKMODAL);
        return false;
    }
    return true;
}
