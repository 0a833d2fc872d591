// libFuzzer target: any bytes read as a table (text in any encoding, or a workbook) either fail with a status or give rows within the limits; the rows taken into a quiz stay within its limit, and its exported CSV imports back to the same CSV.
#include <cstddef>
#include <cstdint>
#include <string>

#include "question_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Table table;
    const TableStatus status = readTable(reinterpret_cast<const char*>(data), size, 200, &table);
    if (status != TableStatus::Ok) {
        if (!table.rows.empty()) __builtin_trap();
        return 0;
    }
    if (table.rows.size() > 200) __builtin_trap();
    for (const TableRow& row : table.rows) {
        if (row.cells.size() > kMaxTableColumns || row.number < 1) __builtin_trap();
    }
    QuizDocument doc;
    newQuizDocument("fuzz.quiz", size % 2 ? QuizKind::Image : QuizKind::Text, &doc);
    ImportResult result;
    importTable(&doc, table, guessTableColumns(table, doc.source.kind), {}, nullptr,
                ImportMode::Replace, &result);
    if (questionCount(doc) != result.taken || questionCount(doc) > kMaxQuestions) __builtin_trap();
    const std::string csv = exportQuestionsCsv(doc);
    Table again;
    if (readTable(csv.data(), csv.size(), 1000, &again) != TableStatus::Ok) __builtin_trap();
    QuizDocument copy = doc;
    importTable(&copy, again, guessTableColumns(again, copy.source.kind), {}, nullptr, ImportMode::Replace, &result);
    if (exportQuestionsCsv(copy) != csv) __builtin_trap();
    return 0;
}
