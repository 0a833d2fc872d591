// The quiz source as an editable document: its lines kept byte for byte, with
// the fields of the header and of each question mapped to the line that gives
// them. Editing a field rewrites or inserts that one line, so comments, blank
// lines, spellings of field names and line ends elsewhere stay as written, and
// an unchanged document writes back the bytes it was read from.
//
// The mapping comes from the source reader itself (parseQuizSource): after
// every change the document is read again, which also refreshes its problems.
// Portable; the Studio's windows edit it and nothing here knows of them.
#pragma once

#include <string>
#include <vector>

#include "quiz_source.h"

enum class DocField {
    // header
    Title, Author, Explanation, Kind, Reveal, Background, Label1, Label2,
    // questions
    Prompt, Answer1, Answer2, QuestionExplanation, Code, Picture, AnswerPicture, Media,
};

struct DocLine {
    std::string text;    // the line's bytes without its end
    std::string ending;  // "\r\n", "\n", "\r", or "" for a last line without one
};

// First and last line (from 1) of a question: its first field and its last
// line that is neither blank nor a comment.
struct QuestionSpan {
    int first = 0;
    int last = 0;
};

struct QuizDocument {
    std::string fileName;  // names the source in messages
    std::string bom;       // a leading UTF-8 byte order mark, kept as it was
    std::vector<DocLine> lines;
    std::string newLine = "\r\n";  // given to added lines: the file's own line end
    // The bytes were read as text. When false (UTF-16, not text) the document
    // is only shown: an edit or a save would write lines into bytes that are not lines.
    bool readAsText = true;
    // Derived from the lines by refreshQuizDocument:
    QuizSource source;
    std::vector<SourceMessage> errors, warnings;
    int backgroundLine = 0;  // the background colour's line, 0 when not given
    std::vector<QuestionSpan> spans;
};

// Splits `bytes` into lines and reads them. Any bytes are taken (a line that is
// not UTF-8 is kept as it is and reported).
void loadQuizDocument(const std::string& fileName, const std::string& bytes, QuizDocument* doc);
// A fresh document of one kind: a title, the kind, and one empty question.
void newQuizDocument(const std::string& fileName, QuizKind kind, QuizDocument* doc);
// The document's bytes as they are to be saved.
std::string quizDocumentText(const QuizDocument& doc);
// `s` without the spaces and tabs at its ends, as a source line's value is read.
std::string trimmedText(const std::string& s);
// Reads the lines again: source, problems, mapping.
void refreshQuizDocument(QuizDocument* doc);

int questionCount(const QuizDocument& doc);
// The French name the document writes for a field it adds ("réponse" for both answers).
const char* docFieldName(DocField field);
// The line (from 1) giving `field` of question `question` (from 1; 0 for the
// header fields), or 0 when the source does not give it.
int fieldLine(const QuizDocument& doc, int question, DocField field);
// The value as written on its line (UTF-8 as it stands, spaces around dropped),
// "" when the field is not given.
std::string fieldValue(const QuizDocument& doc, int question, DocField field);
// Sets a field to `utf8` (a value on one line): rewrites its line, keeping the
// field name as written, or adds a line with the French name. An empty value
// drops the line of an optional field (author, labels, code, files, second
// answer, background); other fields keep their line with an empty value.
// False when `question` does not exist, the value holds a line break, a
// header field is asked of a question, or the document was not read as text.
bool setFieldValue(QuizDocument* doc, int question, DocField field, const std::string& utf8);

// setFieldValue for typing in a large quiz: when the edit only rewrites the
// field's own line (the line is there and stays, and the field is not the
// kind, reveal or colour), the document is not read again and `*deferred` is
// set: the lines hold the edit (fieldValue and quizDocumentText show it, and
// no line moved, so the mapping holds), while the source and the problems are
// the last reading's until refreshQuizDocument or adoptQuizReading. Otherwise
// as setFieldValue.
bool setFieldValueDeferred(QuizDocument* doc, int question, DocField field, const std::string& utf8, bool* deferred);
// Takes the reading of `reading` (a document loaded, on any thread, from
// quizDocumentText(*doc) as it was) into `doc`, when their lines are still the
// same; false (nothing taken) when `doc` changed since.
bool adoptQuizReading(QuizDocument* doc, QuizDocument* reading);
// Sets the quiz's kind, and drops the lines that the questions leave empty of
// the fields the new kind does not use (an empty "image:" in a sound quiz, an
// empty "question:" in a picture quiz); a question keeps its last line. False
// as setFieldValue is.
bool setQuizKind(QuizDocument* doc, QuizKind kind);

// An empty second answer line, after the first, in every question that has
// one answer: for a quiz whose questions are all to have two. How many
// questions were given one.
int addSecondAnswerLines(QuizDocument* doc);

// The question and field that line `line` gives, for pointing at a problem.
// False when the line gives none of them.
bool fieldAtLine(const QuizDocument& doc, int line, int* question, DocField* field);
// The question (from 1) whose lines hold `line`, 0 when none (header, or before
// the first question).
int questionAtLine(const QuizDocument& doc, int line);

// Question editing. Each returns false (document unchanged) when the numbers
// are out of range, the quiz already holds kMaxQuestions questions, or the
// document was not read as text.
// addQuestion appends an empty question of the quiz's kind, with a second
// answer and an explanation where the quiz needs them; its number in `added`.
bool addQuestion(QuizDocument* doc, int* added);
// A copy of question `n` directly after it.
bool duplicateQuestion(QuizDocument* doc, int n);
bool deleteQuestion(QuizDocument* doc, int n);
// Exchanges question `n` with its neighbour `n + delta` (delta -1 or +1).
bool moveQuestion(QuizDocument* doc, int n, int delta);

// Undo and redo over the whole document. A step keeps the lines as they were
// before it (a copy: a quiz of 96 questions is some hundred short lines), so
// undoing gives back every byte, comments and blank lines included.
struct DocState {
    std::string bom;
    std::vector<DocLine> lines;
    std::string newLine;
    unsigned id = 0;    // which state of the document this is, for "modified since saved"
    std::string label;  // what the step undoes or redoes ("suppression de la question 4")
};

// At most this many steps are kept; the oldest go first.
constexpr size_t kMaxUndoSteps = 200;

struct EditHistory {
    std::vector<DocState> undo, redo;
    unsigned current = 0;  // id of the document's state now
    unsigned saved = 0;    // id of the state last saved or opened
    unsigned next = 1;
    int group = 0;         // the step typing joins; 0: the next edit starts a step
};

// Call before changing `doc`: keeps its state as the step `label` undoes, and
// forgets what could be redone. With `group` not 0 and equal to the last
// step's, the change joins that step instead (typing in one field, until
// breakEditGroup after a pause or another edit).
void recordEdit(EditHistory* history, const QuizDocument& doc, const std::string& label, int group = 0);
void breakEditGroup(EditHistory* history);
// Steps whose state is the document's own (an edit recorded that changed
// nothing) are passed over. False when there is nothing to undo or redo.
bool undoEdit(EditHistory* history, QuizDocument* doc);
bool redoEdit(EditHistory* history, QuizDocument* doc);
bool canUndo(const EditHistory& history, const QuizDocument& doc);
bool canRedo(const EditHistory& history, const QuizDocument& doc);
// The label of the step undoEdit or redoEdit would take, "" when none.
std::string undoLabel(const EditHistory& history, const QuizDocument& doc);
std::string redoLabel(const EditHistory& history, const QuizDocument& doc);
// The document as it stands was saved (or opened): it is no longer modified.
void markSaved(EditHistory* history);
// A fresh history for a document just opened or made.
void resetHistory(EditHistory* history);
// True when the document differs from the state last saved, by the steps taken.
bool modifiedSinceSaved(const EditHistory& history);
