// The history's rules: the bookkeeping of steps and bound, the shared
// sequences through the commands and a whole-text document, typing that
// joins, and memory running out while a step is stored.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "core/commands.h"
#include "core/history.h"
#include "core/undoable_text.h"
#include "core_test.h"
#include "fakes.h"
#include "history_sequences.h"

#include <cstdlib>
#include <new>
#include <string>
#include <tuple>
#include <vector>

using namespace tagwell;
using namespace std::string_literals;

namespace {

// Allocations of at least `Large` bytes fail from the n-th one on while
// `largeUntilFailure` counts down to it; -1: never.
constexpr std::size_t Large = 4096;
int largeUntilFailure = -1;

} // namespace

void* operator new(std::size_t size)
{
    if (size >= Large && largeUntilFailure >= 0 && largeUntilFailure-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// GCC takes these frees, inlined where the library's new was, for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

struct Desk {
    UndoableText area;
    FakeCheckBox box{CheckState::Checked};
    FakeClipboard clipboard;
    FakeLauncher launcher;

    explicit Desk(std::size_t bound = DefaultHistoryBound) : area(bound) {}
    std::optional<std::u16string> click(Command command) { return run(command, {area, box, clipboard, launcher}); }
    void type(std::u16string_view typed)
    {
        for (const char16_t c : typed)
            area.edit(area.current().size(), 0, std::u16string_view(&c, 1));
    }
};

} // namespace

TEST_CASE("the shared sequences")
{
    using history_sequences::Act;
    for (const history_sequences::Sequence& sequence : history_sequences::all()) {
        const std::string name = sequence.name;
        CAPTURE(name);
        Desk desk(sequence.bound);
        int row = 0;
        for (const history_sequences::Row& step : sequence.rows) {
            ++row;
            CAPTURE(row);
            switch (step.act) {
            case Act::Paste:
                desk.clipboard.content = Text(step.with);
                CHECK(desk.click(Command::Paste) == std::nullopt);
                break;
            case Act::ConvertOn:
            case Act::ConvertOff:
                desk.box.state = step.act == Act::ConvertOn ? CheckState::Checked : CheckState::Unchecked;
                CHECK(desk.click(Command::Convert) == std::nullopt);
                break;
            case Act::Clear:
                CHECK(desk.click(Command::Clear) == std::nullopt);
                break;
            case Act::Type:
                desk.type(step.with);
                break;
            case Act::Undo:
                desk.area.undo();
                break;
            case Act::Redo:
                desk.area.redo();
                break;
            }
            CHECK(desk.area.text() == Text(step.text));
            CHECK(desk.area.canUndo() == step.canUndo);
            CHECK(desk.area.canRedo() == step.canRedo);
            CHECK(desk.area.history().bytes() <= sequence.bound);
        }
    }
}

// Sizes in, what the front-end drops out.
TEST_CASE("the bound drops the oldest steps, never an undone one within it")
{
    History history(100);
    CHECK(history.add(40).oldest == 0);
    CHECK(history.add(40).oldest == 0);
    CHECK(history.undo());
    // A change after Undo: the undone step goes first, then nothing more.
    History::Dropped dropped = history.add(60);
    CHECK(dropped.undone == 1);
    CHECK(dropped.oldest == 0);
    CHECK(history.bytes() == 100);
    // Exactly at the bound is within it; one byte more drops the oldest.
    dropped = history.grow(1);
    CHECK(dropped.oldest == 1);
    CHECK(history.done() == 1);
    CHECK(history.bytes() == 61);
    // Undo and Redo move nothing past the ends.
    CHECK(history.undo());
    CHECK_FALSE(history.undo());
    CHECK(history.redo());
    CHECK_FALSE(history.redo());
    // A step larger than the bound takes every other with it, and itself.
    dropped = history.add(101);
    CHECK(dropped.oldest == 2);
    CHECK(history.done() == 0);
    CHECK(history.undone() == 0);
    CHECK(history.bytes() == 0);
}

TEST_CASE("typing joins on one line, forwards or backwards, and nothing else does")
{
    struct Case {
        const char* name;
        std::u16string_view start;
        std::vector<std::tuple<std::size_t, std::size_t, std::u16string_view>> edits; // at, removed, inserted
        std::u16string_view afterOneUndo;
    };
    const Case cases[] = {
        {"characters typed on", u"", {{0, 0, u"a"}, {1, 0, u"b"}, {2, 0, u"c"}}, u""},
        {"Backspace after Backspace", u"abcd", {{3, 1, u""}, {2, 1, u""}, {1, 1, u""}}, u"abcd"},
        {"Delete after Delete", u"abcd", {{1, 1, u""}, {1, 1, u""}}, u"abcd"},
        {"a line break ends the run", u"", {{0, 0, u"a"}, {1, 0, u"\n"}, {2, 0, u"b"}}, u"a\n"},
        {"typing elsewhere is a new step", u"", {{0, 0, u"ab"}, {0, 0, u"c"}}, u"ab"},
        {"typing after erasing is a new step", u"abc", {{2, 1, u""}, {2, 0, u"d"}}, u"ab"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Desk desk;
        desk.clipboard.content = Text(c.start);
        desk.click(Command::Paste);
        for (const auto& [at, removed, inserted] : c.edits)
            desk.area.edit(at, removed, inserted);
        CHECK(desk.area.undo());
        CHECK(desk.area.text() == c.afterOneUndo);
    }
}

TEST_CASE("an edit that changes nothing makes no step and keeps Redo")
{
    Desk desk;
    desk.type(u"ab");
    desk.area.undo();
    desk.area.edit(0, 0, u"");
    CHECK(desk.area.canRedo());
    CHECK(desk.area.redo());
    desk.area.edit(0, 1, u"a"); // a selected "a" typed over by itself
    CHECK(desk.area.canUndo());
    CHECK_FALSE(desk.area.canRedo());
    CHECK(desk.area.text() == u"ab");
}

// A Convert's step keeps the text before it; Redo converts it again, exactly.
TEST_CASE("Redo of a Convert makes the same text again")
{
    const Text source = u"\r<pre>\xD800 x</pre>\n<PRE>\0<</pre>pre>"s;
    for (const CheckState state : {CheckState::Checked, CheckState::Unchecked}) {
        Desk desk;
        desk.box.state = state;
        desk.clipboard.content = source;
        desk.click(Command::Paste);
        desk.click(Command::Convert);
        const Text converted = desk.area.text();
        CHECK(desk.area.history().bytes() == 2 * source.size() + 2 * source.size());
        desk.area.undo();
        CHECK(desk.area.text() == source);
        desk.area.redo();
        CHECK(desk.area.text() == converted);
        CHECK(converted == convertText(std::u16string_view(source), state));
    }
}

// Memory running out while the step is stored: the text is the command's
// result, the history is gone, and the user hears of it once.
TEST_CASE("a step that cannot be stored leaves the result and drops the history")
{
    const Text big(Large, u'<');
    bool historyLost = false;
    for (int failAt = 0;; ++failAt) {
        CAPTURE(failAt);
        Desk desk;
        desk.clipboard.content = u"first";
        desk.click(Command::Paste);
        desk.clipboard.content = big;
        largeUntilFailure = failAt;
        const std::optional<std::u16string> message = desk.click(Command::Paste);
        const bool failed = largeUntilFailure < 0;
        largeUntilFailure = -1;
        if (!failed) {
            CHECK(message == std::nullopt);
            CHECK(desk.area.canUndo());
            break;
        }
        REQUIRE(message.has_value());
        if (*message == messageFor(Failure::HistoryLost)) {
            historyLost = true;
            CHECK(desk.area.text() == big);
            CHECK_FALSE(desk.area.canUndo());
            CHECK_FALSE(desk.area.undo());
            CHECK(desk.area.text() == big);
        } else {
            // Before the text was taken: it stays, and so does its history.
            CHECK(desk.area.text() == u"first");
            CHECK(desk.area.canUndo());
        }
    }
    CHECK(historyLost);
}
