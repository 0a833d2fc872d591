// Between the document and the controls: filling the forms and lists from the
// document, and turning the user's edits into document edits.
#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "question_table.h"
#include "source_paths.h"
#include "studio_state_win.h"

namespace {

// Reading a document of this many lines takes about a millisecond; larger
// ones (no quiz that can be built is) are read off the window's thread.
constexpr size_t kLinesReadAtOnce = 4000;

struct FieldControl {
    int id;
    bool header;
    DocField field;
};

const FieldControl kFieldControls[] = {
    {kIdTitle, true, DocField::Title},
    {kIdAuthor, true, DocField::Author},
    {kIdExplanation, true, DocField::Explanation},
    {kIdLabel1, true, DocField::Label1},
    {kIdLabel2, true, DocField::Label2},
    {kIdPrompt, false, DocField::Prompt},
    {kIdAnswer1, false, DocField::Answer1},
    {kIdAnswer2, false, DocField::Answer2},
    {kIdQuestionExplanation, false, DocField::QuestionExplanation},
    {kIdCode, false, DocField::Code},
    {kIdPicture, false, DocField::Picture},
    {kIdAnswerPicture, false, DocField::AnswerPicture},
    {kIdMedia, false, DocField::Media},
};

const FieldControl* fieldControlOf(int id) {
    for (const FieldControl& f : kFieldControls) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

int controlOfField(DocField field) {
    for (const FieldControl& f : kFieldControls) {
        if (f.field == field) return f.id;
    }
    if (field == DocField::Kind) return kIdKind;
    if (field == DocField::Reveal) return kIdReveal;
    if (field == DocField::Background) return kIdColour;
    return 0;
}

HWND item(StudioState* s, int id) { return GetDlgItem(s->window, id); }

// Typing after this long a pause starts a step of its own, as editors group it.
constexpr DWORD kTypingPause = 1000;

std::string numbered(const char* what, int q) { return std::string(what) + " de la question " + std::to_string(q); }

// "saisie dans « réponse 2 » de la question 4"
std::string typingLabel(const FieldControl& f, int q) {
    const std::string name = quoted(f.header ? docFieldName(f.field) : tableFieldCaption(f.field)).fr;
    return f.header ? "saisie dans " + name : numbered(("saisie dans " + name).c_str(), q);
}

void setText(StudioState* s, int id, const std::string& utf8) {
    if (id == s->typingIn) return;  // its text is the user's: a space at its end is not yet the document's
    std::wstring text = widen(utf8);
    if (controlText(item(s, id)) != text) SetWindowTextW(item(s, id), text.c_str());
}

// The question a problem belongs to, and its mark in the list: 2 error, 1 warning.
std::vector<int> problemMarks(const StudioState* s) {
    std::vector<int> marks(static_cast<size_t>(questionCount(s->doc)) + 1, 0);
    for (const StudioProblem& p : s->problems) {
        int q = questionAtLine(s->doc, p.message.line);
        int mark = p.error ? 2 : 1;
        if (marks[static_cast<size_t>(q)] < mark) marks[static_cast<size_t>(q)] = mark;
    }
    return marks;
}

// A problem without a line of its own names its field in words ("réponse (answer)").
DocField guessField(const std::string& field, bool* found) {
    struct Word {
        const char* start;
        DocField field;
    } words[] = {
        {"titre", DocField::Title},          {"r\xC3\xA9ponse", DocField::Answer1},
        {"image (", DocField::Picture},      {"m\xC3\xA9" "dia", DocField::Media},
        {"explication", DocField::QuestionExplanation}, {"question", DocField::Prompt},
    };
    for (const Word& w : words) {
        if (field.compare(0, std::string(w.start).size(), w.start) == 0) {
            *found = true;
            return w.field;
        }
    }
    *found = false;
    return DocField::Title;
}

std::wstring summaryOfAnswers(const QuizDocument& doc, int q) {
    std::string a = fieldValue(doc, q, DocField::Answer1);
    std::string b = fieldValue(doc, q, DocField::Answer2);
    return widen(b.empty() ? a : a + " / " + b);
}

void enable(StudioState* s, int id, bool on) { EnableWindow(item(s, id), on ? TRUE : FALSE); }

void showPreview(StudioState* s) {
    HBITMAP bitmap = nullptr;
    if (s->selected > 0 && s->doc.source.kind == QuizKind::Image) {
        std::string name = fieldValue(s->doc, s->selected, DocField::Picture);
        if (!name.empty()) {
            keepRecoveryCopy(s);
            bitmap = loadPictureFile(resolvedFile(s, name), previewBox(s), s->preparedPictures.get());
        }
    }
    HBITMAP old = reinterpret_cast<HBITMAP>(
        SendMessageW(item(s, kIdPreview), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    if (old && old != bitmap) DeleteObject(old);
    if (s->preview && s->preview != old) DeleteObject(s->preview);
    s->preview = bitmap;
}

}  // namespace

std::wstring controlText(HWND control) {
    int n = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(control, &text[0], n + 1);
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

int studioMessage(HWND window, const std::wstring& text, UINT flags) {
    return MessageBoxW(window, text.c_str(), L"Vexal Studio", flags);
}

void fillHeaderForm(StudioState* s) {
    s->filling = true;
    for (const FieldControl& f : kFieldControls) {
        if (f.header) setText(s, f.id, fieldValue(s->doc, 0, f.field));
    }
    SendMessageW(item(s, kIdKind), CB_SETCURSEL, static_cast<WPARAM>(s->doc.source.kind), 0);
    SendMessageW(item(s, kIdReveal), CB_SETCURSEL, static_cast<WPARAM>(s->doc.source.revealMode), 0);
    const bool labels = s->doc.source.kind != QuizKind::Text || !fieldValue(s->doc, 0, DocField::Label1).empty() ||
                        !fieldValue(s->doc, 0, DocField::Label2).empty();
    enable(s, kIdLabel1, labels);
    enable(s, kIdLabel2, labels);
    InvalidateRect(item(s, kIdColourSwatch), nullptr, TRUE);
    // A source not read as text is only shown: its fields take no typing.
    for (const FieldControl& f : kFieldControls) SendMessageW(item(s, f.id), EM_SETREADONLY, !s->doc.readAsText, 0);
    for (int id : {kIdKind, kIdReveal, kIdColour}) enable(s, id, s->doc.readAsText);
    // Thumbnails and the preview only where the player shows pictures.
    const bool pictures = s->doc.source.kind == QuizKind::Image;
    SendMessageW(item(s, kIdQuestionList), LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(pictures ? s->thumbnails : nullptr));
    ShowWindow(item(s, kIdPreview), pictures ? SW_SHOWNA : SW_HIDE);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(pictures ? L"Image"
                                          : s->doc.source.kind == QuizKind::Text ? L"Question"
                                                                                 : L"M\u00e9dia");
    SendMessageW(item(s, kIdQuestionList), LVM_SETCOLUMNW, 2, reinterpret_cast<LPARAM>(&column));
    s->filling = false;
    SendMessageW(s->window, WM_SIZE, 0, 0);  // the list's columns make room for the thumbnails
}

void fillQuestionForm(StudioState* s) {
    s->filling = true;
    const int q = s->selected;
    const QuizKind kind = s->doc.source.kind;
    for (const FieldControl& f : kFieldControls) {
        if (f.header) continue;
        setText(s, f.id, q > 0 ? fieldValue(s->doc, q, f.field) : std::string());
        enable(s, f.id, q > 0);
    }
    const bool pictures = q > 0 && kind == QuizKind::Image;
    const bool media = q > 0 && (kind == QuizKind::Audio || kind == QuizKind::Video);
    for (int id : {kIdPicture, kIdAnswerPicture, kIdBrowsePicture, kIdBrowseAnswerPicture}) enable(s, id, pictures);
    for (int id : {kIdMedia, kIdBrowseMedia, kIdPlayMedia}) enable(s, id, media);
    // Text already written stays editable, so that it can be taken out.
    if (kind != QuizKind::Image && q > 0) {
        if (!fieldValue(s->doc, q, DocField::Picture).empty()) enable(s, kIdPicture, true);
        if (!fieldValue(s->doc, q, DocField::AnswerPicture).empty()) enable(s, kIdAnswerPicture, true);
    }
    if (!media && q > 0 && !fieldValue(s->doc, q, DocField::Media).empty()) enable(s, kIdMedia, true);
    for (int id : {kIdDuplicateQuestion, kIdDeleteQuestion}) enable(s, id, q > 0);
    enable(s, kIdMoveUp, q > 1);
    enable(s, kIdMoveDown, q > 0 && q < questionCount(s->doc));
    s->filling = false;
    showPreview(s);
}

void updateCaption(StudioState* s) {
    std::wstring name = s->path.empty() ? L"Nouveau quiz" : widen(baseNameOf(narrow(s->path)));
    std::wstring caption = (s->modified ? L"*" : L"") + name + L" \u2013 Vexal Studio";
    SetWindowTextW(s->window, caption.c_str());
}

void documentChanged(StudioState* s, bool onlySelectedRow, bool readLater) {
    if (!s->modified) {
        s->modified = true;
        updateCaption(s);  // a round trip to the window manager: only when the mark changes
    }
    ++s->generation;
    s->unread = readLater;
    // Read once typing pauses: a reading running beside the keystrokes would slow them down.
    if (readLater) SetTimer(s->window, kTimerReading, 150, nullptr);
    updateUndoMenu(s);
    // The files' problems stay listed until their next check replaces them.
    const bool sameProblems = readLater || refreshProblems(s);
    refreshQuestionList(s, onlySelectedRow && sameProblems);
    SetTimer(s->window, kTimerFileCheck, 300, nullptr);  // the files are checked once typing pauses
    startThumbnails(s);
}

void updateUndoMenu(StudioState* s) {
    HMENU menu = GetMenu(s->window);
    if (!menu) return;
    const std::string undo = undoLabel(s->history, s->doc), redo = redoLabel(s->history, s->doc);
    const std::wstring undoText = L"&Annuler" + (undo.empty() ? L"" : L" : " + widen(undo)) + L"\tCtrl+Z";
    const std::wstring redoText = L"&R\u00e9tablir" + (redo.empty() ? L"" : L" : " + widen(redo)) + L"\tCtrl+Y";
    const bool editable = s->doc.readAsText;
    ModifyMenuW(menu, kCmdUndo, MF_BYCOMMAND | MF_STRING | (editable && !undo.empty() ? MF_ENABLED : MF_GRAYED),
                kCmdUndo, undoText.c_str());
    ModifyMenuW(menu, kCmdRedo, MF_BYCOMMAND | MF_STRING | (editable && !redo.empty() ? MF_ENABLED : MF_GRAYED),
                kCmdRedo, redoText.c_str());
}

// The header's fields as the form shows them: a step that leaves them so needs no new header form (nor its layout).
std::string headerShown(const QuizDocument& doc) {
    std::string out;
    for (int f = static_cast<int>(DocField::Title); f <= static_cast<int>(DocField::Label2); ++f) {
        out += fieldValue(doc, 0, static_cast<DocField>(f)) + '\n';
    }
    return out + kindWord(doc.source.kind) + revealWord(doc.source.revealMode);
}

void stepThroughHistory(StudioState* s, bool redo) {
    if (!s->doc.readAsText) return;
    const std::string header = headerShown(s->doc);
    if (!(redo ? redoEdit(&s->history, &s->doc) : undoEdit(&s->history, &s->doc))) return;
    const int selected = s->selected;
    documentChanged(s);
    s->modified = modifiedSinceSaved(s->history);
    updateCaption(s);
    if (headerShown(s->doc) != header) fillHeaderForm(s);
    const int count = questionCount(s->doc);
    selectQuestion(s, selected > 0 ? std::min(selected, count) : (count > 0 ? 1 : 0));
}

void filesMayHaveChanged(StudioState* s) {
    startFileCheck(s);
    startThumbnails(s, true);
    showPreview(s);
}

void onFieldEdited(StudioState* s, int id) {
    if (s->filling) return;
    const FieldControl* f = fieldControlOf(id);
    if (!f) return;
    const int q = f->header ? 0 : s->selected;
    if (!f->header && q <= 0) return;
    const DWORD now = GetTickCount();
    if (now - s->lastTyping > kTypingPause) breakEditGroup(&s->history);
    s->lastTyping = now;
    recordEdit(&s->history, s->doc, typingLabel(*f, q), id * (kMaxQuestions + 1) + q);
    // A quiz far beyond the largest that can be built is read again off the window's thread.
    bool readLater = false;
    const std::string typed = narrow(controlText(item(s, id)));
    const bool edited = s->doc.lines.size() > kLinesReadAtOnce
                            ? setFieldValueDeferred(&s->doc, q, f->field, typed, &readLater)
                            : setFieldValue(&s->doc, q, f->field, typed);
    if (!edited) {
        if (!s->doc.readAsText) setText(s, id, fieldValue(s->doc, q, f->field));  // what the field shows is the document
        return;
    }
    s->typingIn = id;
    documentChanged(s, !f->header, readLater);
    if (f->field == DocField::Picture) showPreview(s);
    if (f->field == DocField::Label1 || f->field == DocField::Label2) fillHeaderForm(s);
    s->typingIn = 0;
}

void onComboChanged(StudioState* s, int id) {
    if (s->filling) return;
    int index = static_cast<int>(SendMessageW(item(s, id), CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    recordEdit(&s->history, s->doc, id == kIdKind ? "changement du type" : "changement de la r\xC3\xA9v\xC3\xA9lation");
    bool ok = id == kIdKind ? setQuizKind(&s->doc, static_cast<QuizKind>(index))
                            : setFieldValue(&s->doc, 0, DocField::Reveal, revealWord(static_cast<RevealMode>(index)));
    if (!ok) {
        fillHeaderForm(s);
        return;
    }
    documentChanged(s);
    fillHeaderForm(s);
    fillQuestionForm(s);
}

void chooseColour(StudioState* s) {
    const QuizSource& src = s->doc.source;
    CHOOSECOLORW cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = s->window;
    cc.rgbResult = RGB(src.red, src.green, src.blue);
    cc.lpCustColors = s->customColours;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&cc)) return;
    char value[8];
    std::snprintf(value, sizeof value, "#%02X%02X%02X", GetRValue(cc.rgbResult), GetGValue(cc.rgbResult),
                  GetBValue(cc.rgbResult));
    recordEdit(&s->history, s->doc, "changement de la couleur de fond");
    if (setFieldValue(&s->doc, 0, DocField::Background, value)) documentChanged(s);
    fillHeaderForm(s);
}

void refreshQuestionList(StudioState* s, bool onlySelected) {
    HWND list = item(s, kIdQuestionList);
    const int count = questionCount(s->doc);
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != count) {
        SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
        onlySelected = false;
    }
    // Typing in a question's form changes its row alone, unless the marks of others changed.
    if (onlySelected && s->selected > 0) {
        SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(s->selected - 1), s->selected - 1);
    } else {
        InvalidateRect(list, nullptr, FALSE);
    }
}

void selectQuestion(StudioState* s, int question) {
    if (question > questionCount(s->doc)) question = questionCount(s->doc);
    s->selected = question;
    HWND list = item(s, kIdQuestionList);
    s->filling = true;
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (question > 0) {
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(question - 1), reinterpret_cast<LPARAM>(&state));
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(question - 1), FALSE);
    }
    s->filling = false;
    fillQuestionForm(s);
}

void onQuestionListNotify(StudioState* s, NMHDR* header, LRESULT* result) {
    switch (header->code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& it = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
        const int q = it.iItem + 1;
        if (q < 1 || q > questionCount(s->doc)) return;
        std::wstring& text = s->cellText;  // read by the list before the next notification
        if (it.mask & LVIF_TEXT) {
            if (it.iSubItem == 0) {
                text = std::to_wstring(q);
            } else if (it.iSubItem == 1) {
                text = summaryOfAnswers(s->doc, q);
            } else if (it.iSubItem == 2) {
                DocField f = s->doc.source.kind == QuizKind::Image ? DocField::Picture
                             : s->doc.source.kind == QuizKind::Text ? DocField::Prompt
                                                                    : DocField::Media;
                text = widen(fieldValue(s->doc, q, f));
            } else {
                std::vector<int> marks = problemMarks(s);
                int mark = marks[static_cast<size_t>(q)];
                text = mark == 2 ? L"erreur" : mark == 1 ? L"avertissement" : L"";
            }
            lstrcpynW(it.pszText, text.c_str(), it.cchTextMax);
        }
        if (it.mask & LVIF_IMAGE) {
            it.iImage = -1;
            if (s->doc.source.kind == QuizKind::Image) {
                auto found = s->thumbnailIndex.find(resolvedFile(s, fieldValue(s->doc, q, DocField::Picture)));
                if (found != s->thumbnailIndex.end()) it.iImage = found->second.index;
            }
        }
        break;
    }
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(header);
        if (!s->filling && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
            s->selected = change->iItem + 1;
            fillQuestionForm(s);
        }
        break;
    }
    case LVN_KEYDOWN: {
        WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
        if (key == VK_DELETE) questionCommand(s, kCmdDeleteQuestion);
        else if (key == 'V' && GetKeyState(VK_CONTROL) < 0) pasteTable(s);
        else if (key == VK_INSERT) questionCommand(s, kCmdAddQuestion);
        break;
    }
    default: break;
    }
    *result = 0;
}

void questionCommand(StudioState* s, int command) {
    if (!s->doc.readAsText) return;  // only shown
    int q = s->selected, next = q;
    bool done = false;
    switch (command) {
    case kCmdAddQuestion:
        recordEdit(&s->history, s->doc, "ajout d'une question");
        done = addQuestion(&s->doc, &next);
        if (!done) {
            studioMessage(s->window, L"Un quiz a au plus " + std::to_wstring(kMaxQuestions) + L" questions.",
                          MB_ICONINFORMATION);
        }
        break;
    case kCmdDuplicateQuestion:
        recordEdit(&s->history, s->doc, numbered("duplication", q));
        done = duplicateQuestion(&s->doc, q);
        next = q + 1;
        break;
    case kCmdDeleteQuestion:
        if (q < 1) return;
        if (studioMessage(s->window, L"Supprimer la question " + std::to_wstring(q) + L" ?",
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            return;
        }
        recordEdit(&s->history, s->doc, numbered("suppression", q));
        done = deleteQuestion(&s->doc, q);
        break;
    case kCmdMoveUp:
        recordEdit(&s->history, s->doc, numbered("d\xC3\xA9placement", q));
        done = moveQuestion(&s->doc, q, -1);
        next = q - 1;
        break;
    case kCmdMoveDown:
        recordEdit(&s->history, s->doc, numbered("d\xC3\xA9placement", q));
        done = moveQuestion(&s->doc, q, 1);
        next = q + 1;
        break;
    default: return;
    }
    if (!done) return;
    documentChanged(s);
    selectQuestion(s, next);
}

namespace {

// A field named in both languages ("réponse (answer)") shows its French name.
std::string fieldInFrench(const std::string& field) {
    const size_t gloss = field.find(" (");
    return gloss == std::string::npos ? field : field.substr(0, gloss);
}

// Some questions have two answers and others one: a problem on an answer
// then offers to give every question its second answer field.
bool offersSecondAnswers(const StudioState* s, const SourceMessage& m) {
    int q = 0;
    DocField field = DocField::Title;
    if (!fieldAtLine(s->doc, m.line, &q, &field) || (field != DocField::Answer1 && field != DocField::Answer2)) {
        return false;
    }
    if (s->doc.source.answersPerQuestion != 2) return false;
    for (const SourceQuestion& question : s->doc.source.questions) {
        if (question.answerCount == 1) return true;
    }
    return false;
}

bool sameProblems(const std::vector<StudioProblem>& a, const std::vector<StudioProblem>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const SourceMessage &x = a[i].message, &y = b[i].message;
        if (a[i].error != b[i].error || x.line != y.line || x.field != y.field || x.text != y.text) return false;
    }
    return true;
}

}  // namespace

bool refreshProblems(StudioState* s) {
    // The gauge of the texts' room, which a long quiz fills before any other limit.
    const std::wstring room = L"Place des textes : " + std::to_wstring(quizTextRoomPercent(s->doc.source)) + L" %";
    SetDlgItemTextW(s->window, kIdTextRoom, room.c_str());
    std::vector<StudioProblem> problems;
    for (const SourceMessage& m : s->doc.errors) problems.push_back({true, m});
    for (const StudioProblem& p : s->fileProblems) {
        if (p.error) problems.push_back(p);
    }
    for (const SourceMessage& m : s->doc.warnings) problems.push_back({false, m});
    for (const StudioProblem& p : s->fileProblems) {
        if (!p.error) problems.push_back(p);
    }
    if (sameProblems(problems, s->problems)) return true;
    s->problems = problems;
    HWND list = item(s, kIdProblems);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const StudioProblem& p : s->problems) {
        // Where a teacher looks: the question and its field; the source's line
        // stays in a last column, hidden until widened.
        const int q = questionAtLine(s->doc, p.message.line);
        std::wstring texts[5] = {p.error ? L"Erreur" : L"Avertissement",
                                 q > 0 ? std::to_wstring(q) : p.message.line > 0 ? L"en-t\u00eate" : L"",
                                 widen(fieldInFrench(p.message.field)),
                                 widen(p.message.french.empty() ? p.message.text : p.message.french) +
                                     (offersSecondAnswers(s, p.message)
                                          ? L" (Entr\u00e9e ou double-clic : ajouter \u00ab R\u00e9ponse 2 \u00bb "
                                            L"\u00e0 toutes les questions)"
                                          : L""),
                                 p.message.line > 0 ? std::to_wstring(p.message.line) : L""};
        LVITEMW it = {};
        it.mask = LVIF_TEXT;
        it.iItem = row;
        it.pszText = &texts[0][0];
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        for (int sub = 1; sub < 5; ++sub) {
            it.iSubItem = sub;
            it.pszText = &texts[sub][0];
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        }
        ++row;
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    InvalidateRect(item(s, kIdQuestionList), nullptr, FALSE);
    return false;
}

void onProblemActivated(StudioState* s, int index) {
    if (index < 0 || static_cast<size_t>(index) >= s->problems.size()) return;
    const SourceMessage m = s->problems[static_cast<size_t>(index)].message;  // the list is made again below
    int q = 0;
    DocField field = DocField::Title;
    bool found = fieldAtLine(s->doc, m.line, &q, &field);
    if (!found) {
        q = questionAtLine(s->doc, m.line);
        field = guessField(m.field, &found);
        if (found && (field == DocField::Title) != (q == 0)) found = false;
    }
    if (offersSecondAnswers(s, m) &&
        studioMessage(s->window,
                      L"Dans un quiz, toutes les questions ont deux r\u00e9ponses, ou aucune. Ajouter le champ "
                      L"\u00ab R\u00e9ponse 2 \u00bb aux questions qui n'en ont qu'une ?",
                      MB_YESNO | MB_ICONQUESTION) == IDYES &&
        addSecondAnswerLines(&s->doc) > 0) {
        documentChanged(s);
        fillQuestionForm(s);
        field = DocField::Answer2;
        found = true;
    }
    if (q > 0) selectQuestion(s, q);
    int id = found ? controlOfField(field) : 0;
    if (id) SetFocus(item(s, id));
}

std::string sourceRelativeName(const StudioState* s, const std::wstring& file) {
    std::string utf8 = narrow(file);
    if (s->path.empty()) return utf8;
    std::string folder = folderOf(narrow(s->path));
    if (!folder.empty() && utf8.size() > folder.size() && samePathSpelling(utf8.substr(0, folder.size()), folder)) {
        std::string rest = utf8.substr(folder.size());
        for (char& c : rest) {
            if (c == '\\') c = '/';
        }
        return rest;
    }
    return utf8;
}

std::wstring resolvedFile(const StudioState* s, const std::string& written) {
    if (written.empty()) return std::wstring();
    std::string base = s->path.empty() ? std::string() : narrow(s->path);
    std::string resolved = base.empty() ? written : resolveSourcePath(base, written);
    for (char& c : resolved) {
        if (c == '/') c = '\\';
    }
    return widen(resolved);
}

void browseForFile(StudioState* s, int browseId) {
    const bool media = browseId == kIdBrowseMedia;
    std::wstring path;
    if (!studioDialogs.chooseOpenPath(s->window, media ? "media" : "picture", &path)) return;
    int field = kIdPicture + (browseId - kIdBrowsePicture);
    SetWindowTextW(item(s, field), widen(sourceRelativeName(s, path)).c_str());  // EN_CHANGE takes it
}

bool hasExtension(const std::wstring& path, std::initializer_list<const wchar_t*> extensions) {
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
    for (const wchar_t* e : extensions) {
        if (ext == e) return true;
    }
    return false;
}

void takeDroppedFiles(StudioState* s, HDROP drop) {
    wchar_t name[32768];
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        if (DragQueryFileW(drop, i, name, 32768)) paths.push_back(name);
    }
    POINT at = {};
    DragQueryPoint(drop, &at);
    DragFinish(drop);
    if (paths.empty()) return;
    const std::wstring path = paths[0];
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // Several files, a folder or a table: questions, through the preview.
    if (paths.size() > 1 || folder || isTableFile(path)) {
        importFiles(s, paths);
        return;
    }
    HWND target = ChildWindowFromPointEx(s->window, at, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    int id = target ? GetDlgCtrlID(target) : 0;
    if (hasExtension(path, {L"quiz", L"exe", L"txt"})) {
        if (confirmDiscard(s)) openPath(s, path);
        return;
    }
    // One file: into the field it was dropped on, else the selected question's
    // field of its kind (BMP and TIFF pictures too).
    const QuizKind kind = s->doc.source.kind;
    if (id != kIdPicture && id != kIdAnswerPicture && id != kIdMedia) {
        id = !kindTakes(kind, path) ? 0 : kind == QuizKind::Image ? kIdPicture : kIdMedia;
    }
    if (!id || s->selected <= 0 || !IsWindowEnabled(item(s, id))) {
        importFiles(s, paths);  // a question of its own, or why the quiz has no place for it
        return;
    }
    SetWindowTextW(item(s, id), widen(sourceRelativeName(s, path)).c_str());
}

// The question's sound or film opened by the program the system has for its
// kind; what stands in the way is said, naming the file.
void playMedia(StudioState* s) {
    if (s->selected <= 0) return;
    const std::string written = fieldValue(s->doc, s->selected, DocField::Media);
    if (written.empty()) {
        studioMessage(s->window, L"La question " + std::to_wstring(s->selected) + L" n'a pas de son ni de film \u00e0 lire.",
                      MB_ICONINFORMATION);
        return;
    }
    const std::wstring file = resolvedFile(s, written);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        studioMessage(s->window, L"Le fichier " + file + L" est introuvable.", MB_ICONWARNING);
        return;
    }
    if (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0) {
        studioMessage(s->window, L"Le fichier " + file + L" est vide : il n'y a rien \u00e0 lire.", MB_ICONWARNING);
        return;
    }
    // A value above 32 is success; at most 32, the reason it failed.
    const INT_PTR done =
        reinterpret_cast<INT_PTR>(ShellExecuteW(s->window, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (done > 32) return;
    std::wstring why;
    switch (done) {
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE: why = L"aucun programme de ce syst\u00e8me n'ouvre ce genre de fichier"; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: why = L"le fichier est introuvable"; break;
    case SE_ERR_ACCESSDENIED: why = L"l'acc\u00e8s au fichier est refus\u00e9"; break;
    default: why = L"erreur " + std::to_wstring(done); break;
    }
    studioMessage(s->window, L"Impossible de lire " + file + L" : " + why + L".", MB_ICONWARNING);
}
