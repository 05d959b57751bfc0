/*
 * Keeps a control's text together with its Undo and Redo history. Commands stage a whole new text
 * through setText or setConvertedWhole, and commit stores it as one step. The user's edits go
 * straight into text_ and into typing steps that join while a run goes on. text() shows the staged
 * text until commit, while current() shows the committed one. undo and redo move the history's
 * cursor first, and step it back if the text cannot follow. typingGoesOn_ is set only by edit and
 * cleared by undo, redo and any commit with staged text, so a run of typing never joins across
 * them.
 */
#include "core/undoable_text.h"

#include <new>
#include <utility>

namespace tagwell {

namespace {

// join refuses any edit whose text holds a CR or an LF, so a typing step never runs across lines.
bool holdsLineBreak(std::u16string_view text)
{
    return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

} // namespace

void UndoableText::setText(Text text)
{
    pending_ = std::move(text);
    // A plain write drops a Convert staged before it, so commit keeps both texts rather than
    // redoing a Convert that no longer matches.
    pendingConvert_.reset();
}

void UndoableText::setConvertedWhole(const Text& text, CheckState state)
{
    setText(convertText(std::u16string_view(text), state));
    // Set after setText, which resets it; commit then keeps only the text before, and Redo
    // converts that again.
    pendingConvert_ = state;
}

void UndoableText::commit()
{
    if (!pending_)
        return;
    // A command that writes ends a run of typing, whether it changed the
    // text or not.
    typingGoesOn_ = false;
    Text after = std::move(*pending_);
    pending_.reset();
    // Taken out whether or not a step is made, so that no Convert stays staged for a later commit.
    const std::optional<CheckState> remade = std::exchange(pendingConvert_, std::nullopt);
    // When no step is made, text_ stays as it was, but the typing run has ended all the same.
    if (!makesStep(text_, after))
        return;
    const std::size_t bytes = wholeStepBytes(text_.size(), after.size(), remade.has_value());
    Text before = std::exchange(text_, std::move(after));
    try {
        // A whole step starts at 0 and keeps the old text as removed; a Convert keeps no inserted
        // text, since Redo rebuilds it from removed and the state.
        steps_.add({0, std::move(before), remade ? Text() : text_, remade, false}, bytes);
    } catch (const std::bad_alloc&) {
        steps_.clear();
        throw PlatformError(Failure::HistoryLost);
    }
}

void UndoableText::edit(std::size_t at, std::size_t removed, std::u16string_view inserted)
{
    // substr throws out_of_range when at is past the end, and cuts removed down to what is there.
    // erased views text_, so text_ may change only after the step has copied it.
    const std::u16string_view erased = std::u16string_view(text_).substr(at, removed);
    // Writing back the same characters changes nothing and leaves the typing run as it was.
    if (erased == inserted)
        return;
    // Two bytes per UTF-16 unit, counted for both sides: one typed letter costs 2.
    const std::size_t bytes = 2 * (erased.size() + inserted.size());
    try {
        // Only the newest step can take the edit, and only while typing goes on.
        Step* last = typingGoesOn_ ? steps_.last() : nullptr;
        if (last != nullptr && last->typing && join(*last, at, removed, inserted, erased))
            steps_.grow(bytes);
        else
            steps_.add({at, Text(erased), Text(inserted), std::nullopt, true}, bytes);
    } catch (const std::bad_alloc&) {
        // The control has the edit already: the text follows it, the
        // history cannot.
        steps_.clear();
        text_.replace(at, removed, inserted);
        typingGoesOn_ = false;
        throw PlatformError(Failure::HistoryLost);
    }
    text_.replace(at, removed, inserted);
    typingGoesOn_ = true;
}

// Characters typed one after another, or erased one after another, are one
// step; a line break ends it, and so does typing after erasing.
bool UndoableText::join(Step& last, std::size_t at, std::size_t removed, std::u16string_view inserted,
                        std::u16string_view erased)
{
    if (holdsLineBreak(last.inserted) || holdsLineBreak(inserted) || holdsLineBreak(erased))
        return false;
    // Typing on at the end of what the step inserted: a step at 3 that inserted "ab" takes a key
    // at 5. An empty inserted text fails this test, so typing after erasing starts a new step.
    if (removed == 0 && !last.inserted.empty() && at == last.at + last.inserted.size()) {
        last.inserted += inserted;
        return true;
    }
    if (inserted.empty() && last.inserted.empty()) {
        // A step at 4 that removed "e", then an erase of 1 at 3 ("d"): 3 + 1 == 4, so the step
        // moves to 3 and removes "de".
        if (at + removed == last.at) { // Backspace
            last.at = at;
            last.removed.insert(0, erased);
            return true;
        }
        // The characters after the position move up, so the step's removed text grows at its end.
        if (at == last.at) { // Delete
            last.removed += erased;
            return true;
        }
    }
    return false;
}

bool UndoableText::undo()
{
    typingGoesOn_ = false;
    Step* step = steps_.undo();
    if (step == nullptr)
        return false;
    // A remade step keeps no inserted text, so what it wrote is everything from at (0) to the end
    // of text_, and the whole text is put back.
    const std::size_t written = step->remade ? text_.size() - step->at : step->inserted.size();
    try {
        text_.replace(step->at, written, step->removed);
    } catch (...) {
        // steps_.undo has already moved the cursor.
        steps_.redo(); // the text is as it was: so is the history
        throw;
    }
    return true;
}

bool UndoableText::redo()
{
    typingGoesOn_ = false;
    Step* step = steps_.redo();
    if (step == nullptr)
        return false;
    try {
        // The conversion is made again from the text the step replaced and its check state.
        if (step->remade)
            text_ = convertText(std::u16string_view(step->removed), *step->remade);
        else
            text_.replace(step->at, step->removed.size(), step->inserted);
    } catch (...) {
        steps_.undo();
        throw;
    }
    return true;
}

} // namespace tagwell
