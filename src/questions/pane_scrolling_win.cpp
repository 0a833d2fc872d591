// Scrolling of the question pane: the ranges from the content size, the scroll
// requests of the bars, the wheel and the other panes, and keeping positions
// valid when the pane or its content changes size. One scroll unit is one pixel.
#include "base/app_state_win.h"
#include "questions/pane_handlers_win.h"
#include "questions/question_pane_win.h"

namespace {

constexpr int kVerticalLine = 310;
constexpr int kHorizontalLine = 1;
constexpr int kWheelStep = 50;

// A bar shows `content` pixels through a window `visible` pixels long. The
// largest reachable position is content - visible; a content that fits leaves
// the bar disabled at 0. Contents under two pixels keep a valid range of 0..0.
void setBarRange(HWND pane, int bar, int content, int visible) {
    int page = visible;
    if (content <= visible) {
        SetScrollPos(pane, bar, 0, FALSE);
        page = content;
    }
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = content - 2 > 0 ? content - 2 : 0;
    si.nPage = static_cast<UINT>(page - 1 > 0 ? page - 1 : 0);
    // Setting the same range again only repaints the bar, which under Wine costs
    // milliseconds on every verdict change.
    SCROLLINFO now = {};
    now.cbSize = sizeof now;
    now.fMask = SIF_RANGE | SIF_PAGE;
    if (GetScrollInfo(pane, bar, &now) && now.nMin == si.nMin && now.nMax == si.nMax && now.nPage == si.nPage) return;
    SetScrollInfo(pane, bar, &si, TRUE);
}

// Where each request sends the position.
enum class Target { Stay, LineBack, LineOn, PageBack, PageOn, Track, Start, End, WheelDown, WheelUp, Pending };

struct ScrollRule {
    int request;
    Target vertical;
    Target horizontal;
};

const ScrollRule kScrollRules[] = {
    {SB_LINEUP, Target::LineBack, Target::LineBack},
    {SB_LINEDOWN, Target::LineOn, Target::LineOn},
    {SB_PAGEUP, Target::PageBack, Target::PageBack},
    {SB_PAGEDOWN, Target::PageOn, Target::PageOn},
    {SB_THUMBPOSITION, Target::Stay, Target::Stay},
    {SB_THUMBTRACK, Target::Track, Target::Track},
    {SB_TOP, Target::Start, Target::Start},
    {SB_BOTTOM, Target::End, Target::End},
    {kScrollWheelDown, Target::WheelDown, Target::Stay},
    {kScrollWheelUp, Target::WheelUp, Target::Stay},
    {kScrollToPending, Target::Pending, Target::Stay},
};

Target targetOf(int bar, int request) {
    for (const ScrollRule& rule : kScrollRules) {
        if (rule.request == request) return bar == SB_VERT ? rule.vertical : rule.horizontal;
    }
    return Target::Stay;  // SB_ENDSCROLL and anything unknown
}

int newPosition(Target target, int bar, const SCROLLINFO& si) {
    const int line = bar == SB_VERT ? kVerticalLine : kHorizontalLine;
    const int page = static_cast<int>(si.nPage);
    switch (target) {
    case Target::LineBack: return si.nPos - line;
    case Target::LineOn: return si.nPos + line;
    case Target::PageBack: return si.nPos - page;
    case Target::PageOn: return si.nPos + page;
    case Target::Track: return si.nTrackPos;
    case Target::Start: return 0;
    case Target::End: return si.nMax;
    case Target::WheelDown: return si.nPos + kWheelStep;
    case Target::WheelUp: return si.nPos - kWheelStep;
    case Target::Pending: return pendingScrollPos;
    case Target::Stay: break;
    }
    return si.nPos;
}

}  // namespace

void updateScrollRanges(Quiz* quiz, HWND pane) {
    RECT client;
    GetClientRect(pane, &client);
    setBarRange(pane, SB_HORZ, quiz->contentWidth, client.right);
    setBarRange(pane, SB_VERT, quiz->contentHeight, client.bottom);
}

void reapplyScrollRanges(Quiz* quiz, HWND pane) {
    const int oldX = GetScrollPos(pane, SB_HORZ);
    const int oldY = GetScrollPos(pane, SB_VERT);
    updateScrollRanges(quiz, pane);
    const int dx = oldX - GetScrollPos(pane, SB_HORZ);
    const int dy = oldY - GetScrollPos(pane, SB_VERT);
    if (dx || dy) ScrollWindow(pane, dx, dy, nullptr, nullptr);
}

void scrollPane(HWND pane, int bar, int request) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(pane, bar, &si)) return;
    int n = newPosition(targetOf(bar, request), bar, si);
    if (n < si.nMin) n = si.nMin;
    if (n > si.nMax) n = si.nMax;
    SetScrollPos(pane, bar, n, TRUE);
    const int moved = si.nPos - GetScrollPos(pane, bar);
    if (!moved) return;
    if (bar == SB_VERT) {
        ScrollWindow(pane, 0, moved, nullptr, nullptr);
    } else {
        ScrollWindow(pane, moved, 0, nullptr, nullptr);
    }
}

// The part of a notch not yet scrolled, per pane: touchpads and fine wheels
// report deltas well under WHEEL_DELTA, which only count once they add up.
const char kWheelRemainderProp[] = "VexalWheelRemainder";

void postWheelRequest(HWND pane, WPARAM wParam) {
    if (!pane) return;
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    int sum = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropA(pane, kWheelRemainderProp)));
    if ((sum > 0 && delta < 0) || (sum < 0 && delta > 0)) sum = 0;  // turned the other way
    sum += delta;
    for (; sum >= WHEEL_DELTA; sum -= WHEEL_DELTA) PostMessageA(pane, WM_VSCROLL, kScrollWheelUp, 0);
    for (; sum <= -WHEEL_DELTA; sum += WHEEL_DELTA) PostMessageA(pane, WM_VSCROLL, kScrollWheelDown, 0);
    if (sum) {
        SetPropA(pane, kWheelRemainderProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(sum)));
    } else {
        RemovePropA(pane, kWheelRemainderProp);
    }
}

void forgetWheelRemainder(HWND pane) { RemovePropA(pane, kWheelRemainderProp); }
