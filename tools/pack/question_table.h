// Questions to and from a table (table_reader.h): which column gives which
// field, guessed from a header row in French or English (the source's own
// field names); the rows made into questions of a QuizDocument, each row that
// cannot be taken listed with its number and why while the others are taken;
// and the questions written out as CSV for a spreadsheet, which imports back
// unchanged. Portable.
#pragma once

#include <string>
#include <vector>

#include "quiz_document.h"
#include "table_reader.h"
#include "wording.h"

// What one column gives: a question field, or nothing (`taken` false).
struct ColumnRole {
    bool taken = false;
    DocField field = DocField::Prompt;
};

struct TableColumns {
    bool header = false;             // the first row names the columns and is no question
    std::vector<ColumnRole> roles;   // one per column of the widest row
};

// The question fields a column can give, in the order of a table without a header.
extern const DocField kTableFields[8];
// The column's caption as the Studio and an exported header name it ("réponse 2").
const char* tableFieldCaption(DocField field);

// The field a header cell names ("Réponse", "answer 2", "Image-réponse"), by the
// source's own spellings. False for any other text.
bool tableFieldNamed(const std::string& cell, DocField* field);

// The columns of `table`: from its first row when that names fields, else in
// the order a quiz of `kind` lists them (its picture or medium first).
TableColumns guessTableColumns(const Table& table, QuizKind kind);

// The rows the tools keep of a table: enough for refused rows not to crowd out
// those a quiz can take; after them rows are only counted.
constexpr size_t kMaxImportedTableRows = 10000;

enum class ImportMode { Add, Replace };

struct ImportProblem {
    int firstRow = 0;  // the spreadsheet's row number
    int lastRow = 0;   // the same, or the last of a run of rows refused for one reason
    Wording why;
};

struct ImportResult {
    int taken = 0;  // questions added
    std::vector<ImportProblem> problems;
};

// Where the files named in cells are: relative names are taken from
// `tableFolder` (with its last separator; "" for the quiz's own folder), and
// written in the source relative to the quiz's folder `quizFolder` when they
// lie inside it, else as full paths.
struct ImportFolders {
    std::string tableFolder;
    std::string quizFolder;
};

// Does a file exist? The caller's file system (natively, in tests, a stand-in).
using FileExists = bool (*)(const std::string& path);

// Adds the table's rows as questions after the document's last one, or in
// place of its questions. A row is taken when its question reads without an
// error and the files it names exist; the others, and the rows beyond the
// quiz's kMaxQuestions, are listed. The document is changed only when at
// least one row is taken or `mode` is Replace.
void importTable(QuizDocument* doc, const Table& table, const TableColumns& columns, const ImportFolders& folders,
                 FileExists exists, ImportMode mode, ImportResult* result);

// The answer a file's name gives: "la-vache.jpg" → "la vache" (the folder and
// the extension go, dashes and underscores become spaces, the case stays).
std::string answerFromFileName(const std::string& path);
// File-name order as the system's file lists show it: letters without regard
// to case, runs of digits by their value ("photo2" before "photo10").
bool fileNameBefore(const std::string& a, const std::string& b);
// A table of one row per file, in file-name order: the file (its name alone
// when all sit in `*folder`, set to their common folder with its separator;
// else the whole path, `*folder` empty) and the answer its name gives; no
// header. `columns` take them as the file field of `kind` and the answer.
void tableOfFiles(std::vector<std::string> paths, QuizKind kind, Table* table, TableColumns* columns,
                  std::string* folder);

// The questions as CSV: UTF-8 with a byte order mark, semicolons, CR LF, a
// header of French captions, one column for each field a question gives (the
// answer and the kind's own field always), values as the source writes them.
std::string exportQuestionsCsv(const QuizDocument& doc);
