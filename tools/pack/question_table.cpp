// Questions to and from tables (see question_table.h).
#include "question_table.h"

#include <algorithm>

#include "source_paths.h"

const DocField kTableFields[8] = {
    DocField::Prompt, DocField::Answer1, DocField::Answer2, DocField::QuestionExplanation,
    DocField::Code,   DocField::Picture, DocField::AnswerPicture, DocField::Media,
};

namespace {


// A cell's text on one line: the source holds no line breaks in a value, and a
// spreadsheet's line break inside a cell reads as a space.
std::string oneLine(const std::string& cell) {
    std::string out;
    bool broke = false;
    for (char c : cell) {
        if (c == '\r' || c == '\n') {
            broke = true;
            continue;
        }
        if (broke && !out.empty() && out.back() != ' ') out.push_back(' ');
        broke = false;
        out.push_back(c);
    }
    return trimmedText(out);
}

bool isFileField(DocField f) { return f == DocField::Picture || f == DocField::AnswerPicture || f == DocField::Media; }

// The field a quiz of `kind` is about, first in a table without a header.
DocField leadingField(QuizKind kind) {
    switch (kind) {
    case QuizKind::Image: return DocField::Picture;
    case QuizKind::Audio:
    case QuizKind::Video: return DocField::Media;
    default: return DocField::Prompt;
    }
}

// The fields in the order a question of `kind` gives them: its own first.
std::vector<DocField> fieldsInOrder(QuizKind kind) {
    std::vector<DocField> order{leadingField(kind)};
    for (DocField f : kTableFields) {
        if (f != order[0]) order.push_back(f);
    }
    return order;
}

// A field line under the column's own name, so that a second answer stays the
// second even in a row without a first.
std::string fieldLineText(DocField f, const std::string& value) {
    return std::string(tableFieldCaption(f)) + ": " + value;
}

// The lines before the first question (or all of them): the header a row is checked with.
size_t headerLineCount(const QuizDocument& doc) {
    return doc.spans.empty() ? doc.lines.size() : static_cast<size_t>(doc.spans[0].first - 1);
}

void dropTrailingBlankLines(std::vector<DocLine>* lines) {
    while (!lines->empty() && trimmedText(lines->back().text).empty()) lines->pop_back();
}

bool isComment(const DocLine& l) {
    const std::string t = trimmedText(l.text);
    return !t.empty() && t[0] == '#';
}

// The header without the comments that opened the first question (those after
// its last blank line), which go with the questions they spoke of.
std::vector<DocLine> headerWithoutQuestionComments(std::vector<DocLine> header) {
    size_t end = header.size();
    while (end > 0 && isComment(header[end - 1])) --end;
    if (end < header.size() && end > 0 && trimmedText(header[end - 1].text).empty()) header.resize(end);
    return header;
}

// A file cell as the source is to write it, and where the file is for the check.
void placeFile(const std::string& cell, const ImportFolders& folders, std::string* written, std::string* onDisk) {
    if (classifyPath(cell) != PathKind::Relative) {
        *written = *onDisk = cell;
        return;
    }
    const std::string resolved = folders.tableFolder + cell;
    *onDisk = folders.quizFolder.empty() || !folders.tableFolder.empty() ? resolved : folders.quizFolder + cell;
    const std::string& quiz = folders.quizFolder;
    if (folders.tableFolder.empty() || samePathSpelling(folders.tableFolder, quiz)) {
        *written = cell;
    } else if (!quiz.empty() && resolved.size() > quiz.size() && samePathSpelling(resolved.substr(0, quiz.size()), quiz)) {
        // Relative names are written with "/", which reads the same on every system.
        *written = resolved.substr(quiz.size());
        std::replace(written->begin(), written->end(), '\\', '/');
    } else {
        *written = resolved;
    }
}

struct RowBlock {
    int row = 0;
    std::vector<std::string> lines;
};

// The first error the source reader finds in `block` as a question of a quiz
// of `kind`; false when it reads cleanly. What the rest of the header asks of
// every question (an explanation for the reveal mode, two answers for two
// labels) is no fault of the row: the question is taken and that problem
// listed with the quiz's others.
bool rowError(QuizKind kind, const std::string& fileName, const RowBlock& block, Wording* why) {
    std::string text = std::string("type: ") + kindWord(kind) + "\n\n";
    const int firstLine = 3;
    for (const std::string& l : block.lines) text += l + "\n";
    QuizSource source;
    std::vector<SourceMessage> errors, warnings;
    parseQuizSource(fileName, text, &source, &errors, &warnings);
    // An explanation alone would read as the quiz's own, before any question.
    if (source.questions.size() != 1 || source.questions[0].line != firstLine) {
        *why = {"gives no question: it needs a question, a picture or a sound, and an answer",
                "ne donne aucune question : il y faut une question, une image ou un son, et une réponse"};
        return true;
    }
    for (const SourceMessage& m : errors) {
        if (m.line < firstLine) continue;
        const std::string field = m.field.empty() ? "" : m.field + ": ";
        const std::string champ = m.field.empty() ? "" : m.field + " : ";
        *why = {field + m.text, champ + (m.french.empty() ? m.text : m.french)};
        return true;
    }
    return false;
}

void addProblem(ImportResult* result, int first, int last, const Wording& why) {
    result->problems.push_back({first, last, why});
}

}  // namespace

const char* tableFieldCaption(DocField field) {
    return field == DocField::Answer2 ? "r\xC3\xA9ponse 2" : docFieldName(field);
}

bool tableFieldNamed(const std::string& cell, DocField* field) {
    const std::string name = oneLine(cell);
    if (name.empty() || name.find(':') != std::string::npos || name[0] == '#') return false;
    // The source reader knows every spelling (and takes a slip of the keyboard
    // as the field it is nearest to): the field of a second question that
    // starts with this name says which it is.
    QuizDocument probe;
    loadQuizDocument("", "question: x\n\n" + name + ": y\n", &probe);
    if (questionCount(probe) != 2) return false;
    for (DocField f : kTableFields) {
        if (fieldLine(probe, 2, f) == 3) {
            *field = f;
            return true;
        }
    }
    return false;
}

TableColumns guessTableColumns(const Table& table, QuizKind kind) {
    TableColumns columns;
    size_t width = 0;
    for (const TableRow& r : table.rows) width = std::max(width, r.cells.size());
    columns.roles.resize(width);
    if (!table.rows.empty()) {
        const std::vector<std::string>& first = table.rows[0].cells;
        std::vector<ColumnRole> named(width);
        int names = 0, others = 0;
        for (size_t i = 0; i < first.size(); ++i) {
            DocField f;
            if (tableFieldNamed(first[i], &f)) {
                bool twice = false;
                for (const ColumnRole& r : named) twice = twice || (r.taken && r.field == f);
                if (!twice) named[i] = {true, f};
                ++names;
            } else if (!trimmedText(first[i]).empty()) {
                ++others;
            }
        }
        if (names > 0 && names >= others) {
            columns.header = true;
            columns.roles = named;
            return columns;
        }
    }
    // A quiz of pictures or media shows no question text: its file comes first instead.
    std::vector<DocField> order = fieldsInOrder(kind);
    if (kind != QuizKind::Text) order.erase(std::find(order.begin(), order.end(), DocField::Prompt));
    size_t next = 0;
    for (ColumnRole& r : columns.roles) {
        if (next < order.size()) r = {true, order[next++]};
    }
    return columns;
}

void importTable(QuizDocument* doc, const Table& table, const TableColumns& columns, const ImportFolders& folders,
                 FileExists exists, ImportMode mode, ImportResult* result) {
    *result = ImportResult();
    const std::vector<DocLine> header(doc->lines.begin(), doc->lines.begin() + static_cast<long>(headerLineCount(*doc)));
    const int room = kMaxQuestions - (mode == ImportMode::Add ? questionCount(*doc) : 0);
    const std::vector<DocField> fieldOrder = fieldsInOrder(doc->source.kind);
    std::vector<RowBlock> taken;
    int beyondFirst = 0, beyondLast = 0;
    for (size_t i = columns.header ? 1 : 0; i < table.rows.size(); ++i) {
        const TableRow& row = table.rows[i];
        RowBlock block;
        block.row = row.number;
        Wording why;
        bool refused = false;
        // The fields in the order the document writes them, whatever the columns' order.
        for (DocField f : fieldOrder) {
            for (size_t c = 0; c < row.cells.size() && c < columns.roles.size() && !refused; ++c) {
                const ColumnRole& role = columns.roles[c];
                const std::string value = oneLine(row.cells[c]);
                if (!role.taken || role.field != f || value.empty()) continue;
                if (!isFileField(f)) {
                    block.lines.push_back(fieldLineText(f, value));
                    continue;
                }
                std::string written, onDisk;
                placeFile(value, folders, &written, &onDisk);
                if (exists && !exists(onDisk)) {
                    why = {std::string(tableFieldCaption(f)) + ": no file \"" + value + "\"",
                           std::string(tableFieldCaption(f)) + " : pas de fichier « " + value + " »"};
                    refused = true;
                }
                block.lines.push_back(fieldLineText(f, written));
            }
        }
        if (!refused && block.lines.empty()) {
            why = {"nothing in the columns taken", "rien dans les colonnes prises"};
            refused = true;
        }
        if (!refused && static_cast<int>(taken.size()) >= room) {
            if (beyondFirst == 0) beyondFirst = row.number;
            beyondLast = row.number;
            continue;
        }
        if (refused || rowError(doc->source.kind, doc->fileName, block, &why)) {
            addProblem(result, row.number, row.number, why);
            continue;
        }
        taken.push_back(std::move(block));
    }
    if (table.rowsNotKept > 0) {
        if (beyondFirst == 0) beyondFirst = table.firstRowNotKept;
        beyondLast = table.lastRowNumber;
    }
    if (beyondFirst > 0) {
        const std::string most = std::to_string(kMaxQuestions);
        addProblem(result, beyondFirst, beyondLast,
                   {"not taken: a quiz holds at most " + most + " questions",
                    "non prises : un quiz a au plus " + most + " questions"});
    }
    result->taken = static_cast<int>(taken.size());
    if (taken.empty() && mode == ImportMode::Add) return;
    std::vector<DocLine> lines = mode == ImportMode::Replace ? headerWithoutQuestionComments(header) : doc->lines;
    dropTrailingBlankLines(&lines);
    // The document's last line may have had no end; every line now has one.
    for (DocLine& l : lines) {
        if (l.ending.empty()) l.ending = doc->newLine;
    }
    for (const RowBlock& b : taken) {
        if (!lines.empty()) lines.push_back({"", doc->newLine});
        for (const std::string& t : b.lines) lines.push_back({t, doc->newLine});
    }
    doc->lines = std::move(lines);
    refreshQuizDocument(doc);
}

std::string exportQuestionsCsv(const QuizDocument& doc) {
    std::vector<DocField> fields;
    for (DocField f : kTableFields) {
        bool used = f == DocField::Answer1 || f == leadingField(doc.source.kind);
        for (int q = 1; q <= questionCount(doc) && !used; ++q) used = fieldLine(doc, q, f) > 0;
        if (used) fields.push_back(f);
    }
    auto cell = [](const std::string& value) {
        if (value.find_first_of(";\"\r\n") == std::string::npos) return value;
        std::string out = "\"";
        for (char c : value) {
            if (c == '"') out += '"';
            out += c;
        }
        return out + "\"";
    };
    std::string out = "\xEF\xBB\xBF";
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + cell(tableFieldCaption(fields[i]));
    out += "\r\n";
    for (int q = 1; q <= questionCount(doc); ++q) {
        for (size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + cell(fieldValue(doc, q, fields[i]));
        out += "\r\n";
    }
    return out;
}

std::string answerFromFileName(const std::string& path) {
    std::string name = baseNameOf(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    for (char& c : name) {
        if (c == '-' || c == '_') c = ' ';
    }
    // Spaces that separators left at the ends or doubled go.
    std::string out;
    for (char c : name) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool fileNameBefore(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] == '0') ++ei;
            while (ej < b.size() && b[ej] == '0') ++ej;
            size_t di = ei, dj = ej;
            while (di < a.size() && digit(a[di])) ++di;
            while (dj < b.size() && digit(b[dj])) ++dj;
            if (di - ei != dj - ej) return di - ei < dj - ej;
            const int order = a.compare(ei, di - ei, b, ej, dj - ej);
            if (order != 0) return order < 0;
            i = di;
            j = dj;
            continue;
        }
        const char x = lower(a[i]), y = lower(b[j]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;  // names alike but for case or leading zeros: still one order
}

void tableOfFiles(std::vector<std::string> paths, QuizKind kind, Table* table, TableColumns* columns,
                  std::string* folder) {
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return fileNameBefore(baseNameOf(a), baseNameOf(b)); });
    *folder = paths.empty() ? std::string() : folderOf(paths[0]);
    for (const std::string& p : paths) {
        if (!samePathSpelling(folderOf(p), *folder)) folder->clear();
    }
    *table = Table();
    int number = 0;
    for (const std::string& p : paths) {
        std::vector<std::string> cells{folder->empty() ? p : baseNameOf(p), answerFromFileName(p)};
        addTableRow(table, ++number, &cells, kMaxImportedTableRows);
    }
    columns->header = false;
    columns->roles = {{true, leadingField(kind == QuizKind::Text ? QuizKind::Image : kind)}, {true, DocField::Answer1}};
}
